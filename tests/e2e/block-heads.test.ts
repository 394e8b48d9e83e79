import { expect } from "vitest";
import type { Orvu } from "./harness/orvu";
import { test } from "./harness/test";

const paper = (body: string) =>
  `\\documentclass{article}\n\\usepackage{listings}\n\\usepackage{multicol}\n\\begin{document}\n${body}\n\\end{document}\n`;

async function expectSaved(orvu: Orvu, pattern: RegExp): Promise<string> {
  await orvu.press("Ctrl+S");
  await expect.poll(() => orvu.read("main.tex")).toMatch(pattern);
  return orvu.read("main.tex");
}

test("a listing's head sets its language, caption and line numbers", async ({ start }) => {
  const listing = "\\begin{lstlisting}[language=py]\nprint(1)\n\\end{lstlisting}";
  const orvu = await start({ project: { "main.tex": paper(`Intro.\n\n${listing}`) } });
  await orvu.changeSettings({ editorMode: "blocks" });
  await orvu.click("Language: Python");
  await orvu.find("[role=menu][aria-label=Language] [aria-checked=true]:focus");
  await orvu.click("C");
  await expectSaved(orvu, /\\begin\{lstlisting\}\[language=C\]\n/);

  await orvu.click("Show line numbers");
  await expectSaved(orvu, /\[language=C, numbers=left\]/);
  await orvu.control("Hide line numbers");

  await orvu.click("Caption");
  await orvu.type("Setup, step 1");
  await orvu.press("Enter");
  await expectSaved(orvu, /\[language=C, numbers=left, caption=\{Setup, step 1\}\]/);
  await orvu.waitForText("Listing", ".cm-code-caption .cm-block-caption-title");
});

test("a column layout's head changes its number of columns", async ({ start }) => {
  const columns = "\\begin{multicols}{2}\nLeft and right.\n\\end{multicols}";
  const orvu = await start({ project: { "main.tex": paper(`Intro.\n\n${columns}`) } });
  await orvu.changeSettings({ editorMode: "blocks" });
  await orvu.find("[role=radio][aria-label='2 columns'][aria-checked=true]");
  await orvu.click("3");
  await expectSaved(orvu, /\\begin\{multicols\}\{3\}\n/);
  await orvu.find("[role=radio][aria-label='3 columns'][aria-checked=true]");
});
