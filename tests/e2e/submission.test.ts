import { execFileSync } from "node:child_process";
import { existsSync } from "node:fs";
import { join } from "node:path";
import { expect } from "vitest";
import type { Orvu } from "./harness/orvu";
import { test } from "./harness/test";
import { waitFor } from "./harness/wait";

const DIALOG = "[role=dialog]";

const PAPER = {
  "main.tex": String.raw`\documentclass{article}
\begin{document}
\input{chapters/intro} % the intro is still rough
Ada wrote this \cite{ada}.
\bibliographystyle{plain}
\bibliography{refs}
\end{document}
`,
  "chapters/intro.tex": "The introduction.\n",
  "refs.bib": "@book{ada, title={Notes on the Engine}, author={Ada Lovelace}, year={1843}}\n",
  "draft.tex": "An unused draft.\n",
  "research/board.json": "{}\n",
};

/** The words that pdflatex alone typesets from the archive, unpacked in a folder of its own. */
function typesetAlone(archive: string, folder: string): string {
  execFileSync("unzip", ["-q", archive, "-d", folder]);
  for (let pass = 0; pass < 2; pass++) {
    execFileSync("pdflatex", ["-interaction=nonstopmode", "main.tex"], { cwd: folder });
  }
  return execFileSync("pdftotext", ["main.pdf", "-"], { cwd: folder, encoding: "utf8" });
}

function entries(archive: string): string[] {
  return execFileSync("unzip", ["-Z1", archive], { encoding: "utf8" }).split("\n").filter(Boolean);
}

async function isChecked(orvu: Orvu, label: string): Promise<boolean> {
  return (await orvu.control(label)).getAttribute("aria-checked").then((value) => value === "true");
}

test("a project goes into an archive that typesets alone, unsaved text included", async ({
  start,
  desktop,
}) => {
  const orvu = await start({ project: PAPER });
  await orvu.waitForText("1 page", "section[aria-label=Preview]");
  await orvu.changeSettings({ autosave: false, editorMode: "source" });
  await (await orvu.find(".cm-content")).click();
  await orvu.press("Ctrl+End", "ArrowUp", "ArrowUp", "ArrowUp", "ArrowUp", "End");
  await orvu.type(" Typed with autosave off.");

  await orvu.click("Menu");
  for (const entry of ["Build", "Package for Submission..."]) await orvu.click(entry);
  await orvu.waitForText("4 files, ", DIALOG);
  expect((await orvu.text(`${DIALOG} [aria-label=Files]`)).trim()).toMatch(
    /^chapters\/intro\.tex\s+\d+ B\s+main\.bbl\s+\d+ B\s+main\.tex\s+\d+ B\s+refs\.bib\s+\d+ B$/,
  );
  expect(orvu.read("main.tex")).toContain("Typed with autosave off.");
  expect(await isChecked(orvu, "arXiv")).toBe(true);

  for (const theme of ["light", "dark"] as const) {
    await orvu.setTheme(theme);
    for (const width of [1440, 720]) {
      await orvu.resize(width, 900);
      await orvu.screenshot(`submission-${theme}-${width}`);
    }
  }

  const folder = desktop.home.write({}, "out");
  await orvu.click("Save zip...");
  await desktop.pickPath("Save submission archive", join(folder, "paper"));
  await orvu.waitForText("Saved paper.zip", DIALOG);
  await orvu.screenshot("submission-saved");
  const archive = join(folder, "paper.zip");
  expect(existsSync(`${archive}.part`)).toBe(false);
  expect(entries(archive)).toEqual(["chapters/intro.tex", "main.bbl", "main.tex", "refs.bib"]);
  const words = typesetAlone(archive, desktop.home.write({}, "elsewhere"));
  expect(words).toMatch(/The introduction\.\s+Ada wrote this \[1\]\. Typed with autosave off\./);
  expect(words).toContain("Notes on the Engine");
  expect(execFileSync("unzip", ["-p", archive, "main.tex"], { encoding: "utf8" })).toContain(
    "\\input{chapters/intro} %\n",
  );

  await orvu.click("Remove comments");
  await waitFor("the Journal preset", () => isChecked(orvu, "Journal"));
  expect(await orvu.text(DIALOG)).not.toContain("Saved paper.zip");
  // The arrows pass over "Custom" while it can't be chosen.
  await (await orvu.control("Journal")).click();
  await orvu.press("ArrowRight");
  await waitFor("the arXiv preset", () => isChecked(orvu, "arXiv"));
  await orvu.find("[role=radio][aria-checked=true]:focus");
  await orvu.press("ArrowLeft");
  await waitFor("the Journal preset", () => isChecked(orvu, "Journal"));
  await orvu.click("Merge into one .tex file");
  await waitFor("the Custom destination", () => isChecked(orvu, "Custom"));
  await orvu.waitForText("3 files, ", DIALOG);
  await orvu.click("Cancel");
  await waitFor("the dialog to close", async () => (await orvu.count(DIALOG)) === 0);
});

test("the planner's warnings are listed as it words them", async ({ start }) => {
  const main =
    "\\documentclass{article}\n\\begin{document}\n\\includegraphics{/srv/plot.png}\n\\end{document}\n";
  const orvu = await start({ project: { "main.tex": main } });
  await orvu.find(".cm-editor.cm-focused");
  await orvu.runFromPalette("Package for arXiv");
  await orvu.waitForText(
    "main.tex loads /srv/plot.png with an absolute path. Journals and arXiv can't see that file. Move it into the project.",
    `${DIALOG} [aria-label=Warnings]`,
  );
  await orvu.resize(720, 900);
  await orvu.screenshot("submission-warnings");
  await orvu.press("Escape");
  await waitFor("the dialog to close", async () => (await orvu.count(DIALOG)) === 0);
});
