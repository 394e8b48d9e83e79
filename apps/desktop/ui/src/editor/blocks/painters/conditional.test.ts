// @vitest-environment jsdom
import { openEditor } from "@test/editor";
import { expect, it } from "vitest";

const main = (value: string) =>
  [
    "\\documentclass{article}",
    `\\newcommand{\\mode}{${value}}`,
    "\\begin{document}",
    "\\ifcase\\mode",
    "Zero words.",
    "\\or",
    "One word.",
    "\\fi",
    "\\end{document}",
    "",
  ].join("\n");

const rows = (selector: string) =>
  [...document.querySelectorAll(selector)].map((row) => row.textContent);

const toggle = () => document.querySelector<HTMLButtonElement>(".cm-cond-toggle");

it.each([
  ["1", ["mode = 1In use"], ["mode = 0Use this case"], ["Zero words."]],
  ["7", [], [], []],
])(
  "with \\mode at %s dims only the cases beside the one in use",
  async (value, active, off, dimmed) => {
    await openEditor({ "main.tex": main(value) }, "blocks");
    await expect.poll(toggle).toBeTruthy();
    toggle()!.click();
    await expect.poll(() => document.querySelectorAll(".cm-cond-branch").length).toBe(2);
    expect(rows(".cm-cond-branch-active")).toEqual(active);
    expect(rows(".cm-cond-branch-off")).toEqual(off);
    expect(rows(".cm-line.cm-cond-off")).toEqual(dimmed);
  },
);
