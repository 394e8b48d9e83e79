// @vitest-environment jsdom
import { openEditor } from "@test/editor";
import { expect, it } from "vitest";

const MAIN = [
  "\\documentclass{article}",
  "\\newcommand{\\edition}{2}",
  "\\begin{document}",
  "\\ifnum\\edition=1 \\input{old}\\else\\input{new}\\fi",
  "\\end{document}",
  "",
].join("\n");

it("tells above a file that a conditional leaves it out, and where the switch is", async () => {
  const { editor } = await openEditor(
    { "main.tex": MAIN, "old.tex": "Old <b>text</b>.\n", "new.tex": "New.\n" },
    "blocks",
  );
  await editor.open("old.tex");
  const banner = await expect
    .poll(() => document.querySelector(".cm-inactive-banner"))
    .toBeTruthy();
  expect(banner).toBeTruthy();
  const shown = document.querySelector(".cm-inactive-banner")!;
  expect(shown.textContent).toBe("Not used right now: \\edition is 2Show the switch in main.tex");
  expect(shown.querySelector(".cm-inactive-link")?.getAttribute("title")).toBe(
    "Open main.tex, where this file is included",
  );
  await editor.open("new.tex");
  expect(document.querySelector(".cm-inactive-banner")).toBeNull();
});

it("writes an empty value as it is", async () => {
  const main = MAIN.replace("{\\edition}{2}", "{\\edition}{}").replace(
    "\\ifnum\\edition=1 \\input{old}\\else\\input{new}\\fi",
    "\\ifthenelse{\\equal{\\edition}{first}}{\\input{old}}{\\input{new}}",
  );
  const { editor } = await openEditor(
    { "main.tex": main, "old.tex": "Old.\n", "new.tex": "New.\n" },
    "blocks",
  );
  await editor.open("old.tex");
  await expect.poll(() => document.querySelector(".cm-inactive-banner")).toBeTruthy();
  expect(document.querySelector(".cm-inactive-text")?.textContent).toBe(
    "Not used right now: \\edition is ",
  );
});
