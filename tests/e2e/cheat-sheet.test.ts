import { expect } from "vitest";
import type { Orvu } from "./harness/orvu";
import { test } from "./harness/test";
import { buildDocument } from "./harness/tex";

const paper = (body: string) =>
  `\\documentclass{article}\n\\begin{document}\n${body}\n\\end{document}\n`;

/** Puts the cursor at the end of the body's last line. */
async function goToEndOfBody(orvu: Orvu): Promise<void> {
  await orvu.changeSettings({ editorMode: "source" });
  await (await orvu.find(".cm-content")).click();
  await orvu.press("Ctrl+End", "ArrowUp", "ArrowLeft");
}

async function expectSaved(orvu: Orvu, pattern: RegExp): Promise<void> {
  await orvu.press("Ctrl+S");
  await expect.poll(() => orvu.read("main.tex")).toMatch(pattern);
}

test("a question finds its recipe, which goes in with its packages", async ({ start }) => {
  const orvu = await start({ project: { "main.tex": paper("Text.\n") } });
  await goToEndOfBody(orvu);
  await orvu.press("Ctrl+Shift+C");
  await orvu.fill("Search the cheat sheet", "how do I put two figures side by side");
  await orvu.waitForText("Two figures side by side", "[role=option][aria-selected=true]");
  await orvu.press("Enter");
  await orvu.type("left");
  await expectSaved(orvu, /\{graphicx\}\n\\usepackage\{subcaption\}[^]*\\linewidth\]\{left\}/);
});

test("symbols load their packages and lead the next palette", async ({ start }) => {
  const orvu = await start({ project: { "main.tex": paper("$x$") } });
  await goToEndOfBody(orvu);
  await orvu.press("ArrowLeft", "ArrowLeft", "Ctrl+Shift+M");
  await orvu.fill("Search symbols", "implies");
  await orvu.waitForText("needs amsmath");
  await orvu.press("Enter");
  await expectSaved(orvu, /\{amsmath\}[^]*\$\\implies x\$/);

  await orvu.press("Ctrl+Shift+M");
  await orvu.waitForText("Recent", "[role=tab][aria-selected=true]");
  await orvu.find("[role=option][aria-label=implies]:only-child");
  // The scrim, which the palette covers in the middle, closes it too.
  await orvu.browser.execute(() =>
    document.querySelector<HTMLElement>("button[aria-label='Close symbols']")?.click(),
  );
  await expect.poll(() => orvu.count("[role=dialog][aria-label=Symbols]")).toBe(0);
});

test("the visual equation editor keeps the label, and Escape keeps all", async ({ start }) => {
  const body = "\\begin{equation}\n  a \\label{eq:a}\n\\end{equation}";
  const orvu = await start({ project: { "main.tex": paper(body) } });
  await goToEndOfBody(orvu);
  await orvu.press("ArrowUp", "Ctrl+Alt+Shift+E");
  await orvu.find("[aria-label='Equation source']:focus");
  await orvu.type("+lost");
  await orvu.press("Escape");

  await orvu.press("Ctrl+Alt+Shift+E");
  await orvu.click("Visual editor");
  await orvu.find("math-field:focus-within");
  await orvu.type("+b/2");
  await orvu.click("Done");
  await expectSaved(orvu, /\{equation\}\n {2}a\+\\frac\{b\}\{2\} \\label\{eq:a\}\n\\end/);
});

test("a build problem opens its note, whose example can be copied", async ({ start, desktop }) => {
  const orvu = await start({ project: { "main.tex": paper("Salt & pepper") } });
  await orvu.click("1 error");
  await orvu.click("What does this mean?");
  await orvu.waitForText("Misplaced alignment tab character &", "[role=dialog] h2");
  await orvu.waitForText("Errors", "[role=tab][aria-selected=true]");
  await orvu.press("Enter");
  await orvu.control("Copied");
  expect(await desktop.clipboard()).toBe("Research \\& development");
});

test.for([
  ["an unknown reference", paper("See \\ref{nowhere}."), "1 warning", "Reference undefined"],
  [
    "a missing package",
    paper("Text.").replace("\\begin", "\\usepackage{nosuchpackage}\n\\begin"),
    "2 errors",
    "Package or class file not found",
  ],
])(
  "%s offers its note, with causes, fixes and an example",
  async ([, main, tally, title], { start }) => {
    const orvu = await start({ project: { "main.tex": main } });
    await orvu.click(tally);
    await orvu.control("What does this mean?");
    // The first problem's own explanation; a later one may explain only that the build stopped.
    await orvu.browser.execute(() =>
      document.querySelector<HTMLElement>("[aria-label=Problems] .link-button")?.click(),
    );
    await orvu.waitForText(title, "[role=dialog] h2");
    for (const heading of ["Causes it", "Works"]) await orvu.waitForText(heading, "[role=dialog]");
    const listed = () => orvu.count("[role=dialog] li");
    expect(await listed()).toBeGreaterThanOrEqual(4);
  },
);

test("symbols in a bare article add their packages, build, and lead Recent after a restart", async ({
  start,
}) => {
  const first = await start({ project: { "main.tex": paper("$x$") } });
  await goToEndOfBody(first);
  await first.press("ArrowLeft", "ArrowLeft");
  for (const query of ["real numbers", "implies"]) {
    await first.press("Ctrl+Shift+M");
    await first.fill("Search symbols", query);
    await first.press("Enter");
  }
  await expectSaved(first, /\{amssymb\}\n\\usepackage\{amsmath\}[^]*\$\\mathbb\{R\}\\implies x\$/);
  buildDocument(first.read("main.tex"));
  await first.quit();

  const second = await start({ project: first.project });
  await second.find(".cm-content");
  await second.press("Ctrl+Shift+M");
  await second.waitForText("Recent", "[role=tab][aria-selected=true]");
  const names = await second.browser.execute(() =>
    [...document.querySelectorAll("[role=listbox] [role=option]")].map(
      (option) => option.ariaLabel,
    ),
  );
  expect(names).toEqual(["implies", "real numbers blackboard R"]);
});

test("a labelled equation edited in the visual mode shows live, Escape restores it, Done keeps the label", async ({
  start,
}) => {
  const body = "Intro.\n\n\\begin{equation}\n  a \\label{eq:a}\n\\end{equation}";
  const orvu = await start({ project: { "main.tex": paper(body) } });
  await orvu.changeSettings({ editorMode: "visual" });
  const drawn = ".cm-block-preview[role=img]";
  await (await orvu.find(`${drawn}[aria-label='a']`)).click();
  await orvu.find("[aria-label='Equation source']:focus");
  await orvu.type("+z");
  await orvu.find(`${drawn}[aria-label='a+z']`);
  await orvu.press("Escape");
  await orvu.find(`${drawn}[aria-label='a']`);

  await (await orvu.find(drawn)).click();
  await orvu.click("Visual editor");
  await orvu.find("math-field:focus-within");
  await orvu.type("+b");
  await orvu.find(`${drawn}[aria-label='a+b']`);
  await orvu.click("Done");
  await expectSaved(orvu, /\{equation\}\n {2}a\+b \\label\{eq:a\}\n\\end/);
  // Its fonts come from the bundle: the page asks for nothing outside it.
  expect(orvu.process.output).not.toMatch(/Refused to|https?:\/\//);
});
