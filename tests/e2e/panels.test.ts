import { execFileSync } from "node:child_process";
import { readdirSync, readFileSync, statSync } from "node:fs";
import { join } from "node:path";
import { afterEach, expect } from "vitest";
import { applyPreset } from "../../apps/desktop/ui/src/latex/presets/apply";
import { emptyMeta } from "../../apps/desktop/ui/src/latex/presets/meta";
import { findPreset } from "../../apps/desktop/ui/src/latex/presets/presets";
import * as lookups from "../stand-ins/lookups";
import type { Orvu } from "./harness/orvu";
import { test } from "./harness/test";

const PANEL = "aside[aria-label=Bibliography]";
const MAIN = String.raw`\documentclass{article}
\begin{document}
Tides rise.

\bibliographystyle{plain}
\bibliography{refs}
\end{document}
`;
const REFS = "@book{vedir1984, author = {Vedir, Zoe}, title = {The Book}, year = 1984}\n";
const TIDES = String.raw`@article{Moon_2020, title={Tides of the Moon}, volume={3},
 DOI={10.5555/tides}, journal={Sea}, author={Moon, Ada}, year={2020}}`;

let closing: (() => Promise<void>)[] = [];
afterEach(async () => {
  await Promise.all(closing.map((close) => close()));
  closing = [];
});

/** The PDFs of the project's builds, the newest first. */
function builtPdfs(project: string): string[] {
  const cache = join(project, ".orvu", "build");
  return readdirSync(cache, { recursive: true, encoding: "utf8" })
    .filter((path) => path.endsWith(".pdf"))
    .map((path) => join(cache, path))
    .sort((a, b) => statSync(b).mtimeMs - statSync(a).mtimeMs);
}

/** When the newest PDF of the project's builds was written; 0 while there is none. */
function lastBuilt(project: string): number {
  const [newest] = builtPdfs(project);
  return newest ? statSync(newest).mtimeMs : 0;
}

/** The words of the newest PDF of the project's builds; empty while there is none. */
function typesetWords(project: string): string {
  try {
    return execFileSync("pdftotext", [builtPdfs(project)[0], "-"], {
      encoding: "utf8",
      stdio: "pipe",
    });
  } catch {
    // Not there yet, or being written.
    return "";
  }
}

async function startLookups() {
  const server = await lookups.start();
  closing.push(() => server.close());
  return server;
}

async function showBibliography(orvu: Orvu): Promise<void> {
  await orvu.changeSettings({ editorMode: "source" });
  await (await orvu.find(".cm-content")).click();
  await orvu.press("Ctrl+Home", "ArrowDown", "ArrowDown", "End");
  await orvu.press("Ctrl+Shift+B");
  await orvu.control("DOI or arXiv id");
}

const listed = (orvu: Orvu, heading: string) =>
  orvu.find(`${PANEL} section[aria-label="${heading}"]`);

async function find(orvu: Orvu, pasted: string, outcome: string): Promise<void> {
  await orvu.fill("DOI or arXiv id", pasted);
  await orvu.click("Find");
  await orvu.waitForText(outcome, PANEL);
}

test("references come in by DOI and arXiv id, once each, and are cited", async ({ start }) => {
  const server = await startLookups();
  server.addDoi("10.5555/tides", TIDES);
  server.addPaper("2301.01234", {
    title: "Waves and $x_1$ Currents",
    authors: ["Kai Ocean"],
    published: "2023-01-03T18:00:00Z",
  });
  const orvu = await start({
    project: { "main.tex": MAIN, "refs.bib": REFS },
    env: server.environment,
  });
  await showBibliography(orvu);
  await listed(orvu, "1 entry");

  await find(orvu, "https://doi.org/10.5555/Tides.", "Key moon2020tides, added to refs.bib");
  await orvu.click("Add and cite");
  await expect.poll(() => orvu.read("main.tex")).toContain("Tides rise.\\cite{moon2020tides}");
  await expect
    .poll(() => orvu.read("refs.bib"))
    .toBe(
      `${REFS}\n@article{moon2020tides,\n  title = {Tides of the Moon},\n  volume = {3},\n` +
        "  doi = {10.5555/tides},\n  journal = {Sea},\n  author = {Moon, Ada},\n  year = {2020},\n}\n",
    );
  await expect
    .poll(() => typesetWords(orvu.project), { timeout: 30_000 })
    .toMatch(/Tides rise\.\s*\[1\][^]*Tides of the moon/i);

  await find(orvu, "doi:10.5555/tides", "Already in refs.bib as moon2020tides.");
  await find(orvu, "arXiv:2301.01234v2", "Key ocean2023waves");
  await orvu.click("Add");
  await listed(orvu, "3 entries");
  await expect.poll(() => orvu.read("refs.bib")).toContain("eprint = {2301.01234},");
  await find(orvu, "https://arxiv.org/abs/2301.01234", "Already in refs.bib as ocean2023waves.");

  for (const theme of ["light", "dark"] as const) {
    await orvu.setTheme(theme);
    for (const width of [1440, 720]) {
      await orvu.resize(width, 900);
      await orvu.screenshot(`panels-bibliography-${theme}-${width}`);
    }
  }

  const before = orvu.read("refs.bib");
  await find(orvu, "10.5555/missing", "No record was found for the DOI 10.5555/missing.");
  await server.close();
  await find(orvu, "10.5555/other", "Orvu couldn't look this up: the connection to");
  expect(orvu.read("refs.bib")).toBe(before);
});

test("a bibliography that isn't UTF-8 is reported and left as it is", async ({ start }) => {
  const server = await startLookups();
  server.addDoi("10.5555/tides", TIDES);
  const latin = Buffer.from("@misc{m, author = {M\xfcller, Hans}, year = 2021}\n", "latin1");
  const orvu = await start({
    project: { "main.tex": MAIN, "refs.bib": new Uint8Array(latin) },
    env: server.environment,
  });
  await showBibliography(orvu);
  await find(orvu, "10.5555/tides", "Add and cite");
  await orvu.click("Add");
  await orvu.waitForText("UTF-8", PANEL);
  expect(readFileSync(join(orvu.project, "refs.bib"))).toEqual(latin);
});

test("the Document panel changes the layout and keeps an abstract edited by hand", async ({
  start,
}) => {
  const plain = "\\documentclass{article}\n\\begin{document}\nTides rise.\n\\end{document}\n";
  const { text } = applyPreset(plain, {
    preset: findPreset("article")!,
    meta: { ...emptyMeta(), title: "Tides", abstract: "Old abstract." },
    bibFiles: ["refs.bib"],
  });
  // Edited in the title block, while the preset line still remembers the old one.
  const at = text.lastIndexOf("Old abstract.");
  const edited = `${text.slice(0, at)}Abstract by hand.${text.slice(at + "Old abstract.".length)}`;
  const orvu = await start({ project: { "main.tex": edited, "refs.bib": REFS } });
  await showDocumentPanel(orvu);
  // The first build already shows the abstract: the one after the change must be newer.
  await expect
    .poll(() => typesetWords(orvu.project), { timeout: 30_000 })
    .toContain("Abstract by hand.");
  const before = lastBuilt(orvu.project);
  await orvu.click("Narrow");
  // The layout, applied again, builds; the typefaces below need fonts the tests don't install.
  await expect.poll(() => lastBuilt(orvu.project), { timeout: 30_000 }).toBeGreaterThan(before);
  await expect
    .poll(() => typesetWords(orvu.project), { timeout: 30_000 })
    .toContain("Abstract by hand.");
  await orvu.click("Typeface: Latin Modern");
  await orvu.press("End");
  await orvu.screenshot("panels-document-typefaces");
  await (await orvu.find('[role=option][data-value="palatino"]')).click();
  await orvu.click("Increase Font size");
  await (await orvu.control("Citation style")).selectByAttribute("value", "numeric");
  await expect.poll(() => orvu.read("main.tex")).toMatch(/"citations":"(natbib-)?numeric"/);
  const changed = orvu.read("main.tex");
  for (const option of ['"margins":"narrow"', '"font":"palatino"', '"size":"11.5"']) {
    expect(changed).toContain(option);
  }
  expect(changed).toContain("\\usepackage{newpxtext}");
  expect(changed).toContain("Abstract by hand.");
  expect(changed).not.toContain("Old abstract.");

  for (const theme of ["light", "dark"] as const) {
    await orvu.setTheme(theme);
    for (const width of [1440, 720]) {
      await orvu.resize(width, 900);
      await orvu.screenshot(`panels-document-${theme}-${width}`);
    }
  }

  await orvu.resize(1440, 900);
  await (await orvu.find(".cm-content")).click();
  await orvu.press("Ctrl+Z", "Ctrl+Z", "Ctrl+Z", "Ctrl+Z");
  await expect.poll(() => orvu.read("main.tex")).toBe(edited);
  expect(await (await orvu.find("#option-size")).getValue()).toBe("11");
  await orvu.control("Typeface: Latin Modern");
});

test("the preamble editor adds, moves and sets up packages and macros line by line", async ({
  start,
}) => {
  const main = String.raw`\documentclass{article}
\usepackage{amsmath}
\usepackage{graphicx}
\providecommand{\sea}{Sea}
\begin{document}
Body \tides.
\end{document}
`;
  const orvu = await start({ project: { "main.tex": main } });
  await showDocumentPanel(orvu);
  await orvu.waitForText("No layout preset yet");
  await orvu.click("Add package");
  await orvu.type("xcolor");
  await orvu.waitForText("Colour for text", "[role=listbox]");
  await orvu.press("Enter");
  await orvu.find("[data-package=xcolor]:focus");
  await orvu.press("Alt+ArrowLeft");
  await expect
    .poll(() => orvu.read("main.tex"))
    .toContain("\\usepackage{amsmath}\n\\usepackage{xcolor}\n\\usepackage{graphicx}\n");
  await (await orvu.find("[data-package=xcolor]")).click();
  await orvu.type("dvipsnames");
  await orvu.press("Enter");
  await orvu.click("Add macro");
  await orvu.type("\\tides");
  await orvu.fill("Definition", "Tides");
  await orvu.click("Add");
  await expect
    .poll(() => orvu.read("main.tex"))
    .toBe(
      main
        .replace(
          "\\usepackage{graphicx}",
          "\\usepackage[dvipsnames]{xcolor}\n\\usepackage{graphicx}",
        )
        .replace("{Sea}\n", "{Sea}\n\\newcommand{\\tides}{Tides}\n"),
    );
  await expect.poll(() => typesetWords(orvu.project), { timeout: 30_000 }).toContain("Body Tides.");

  await (await orvu.find("[aria-label='Packages and macros']")).scrollIntoView();
  for (const theme of ["light", "dark"] as const) {
    await orvu.setTheme(theme);
    for (const width of [1440, 720]) {
      await orvu.resize(width, 900);
      await orvu.screenshot(`panels-preamble-${theme}-${width}`);
    }
  }
});

/** Shows the Document panel beside the source of the project that `orvu` opened. */
async function showDocumentPanel(orvu: Orvu): Promise<void> {
  await orvu.changeSettings({ editorMode: "source" });
  // The chord does nothing until the project is shown.
  await orvu.find(".cm-editor");
  await orvu.press("Ctrl+Shift+D");
}

/**
 * Types "Panel abstract." in the panel's field, then "Hand abstract." over it in the source, and
 * answers how to read the field.
 */
async function typeAbstractTwice(orvu: Orvu): Promise<() => Promise<string>> {
  await orvu.fill("Abstract", "Panel abstract.");
  await orvu.waitForText("Panel abstract.", ".cm-content");
  await selectLine(orvu, "Panel abstract.");
  await orvu.type("Hand abstract.");
  const abstract = async () => (await orvu.control("Abstract")).getValue();
  await expect.poll(abstract).toBe("Hand abstract.");
  return abstract;
}

/** Selects the last of the editor's lines that hold `text`, from its end back to its start. */
async function selectLine(orvu: Orvu, text: string): Promise<void> {
  const line = await orvu.browser.$(
    `(//div[contains(@class,"cm-line")][contains(., "${text}")])[last()]`,
  );
  await line.click();
  await orvu.press("End", "Shift+Home");
}

test("an undo of a layout change takes back the file and the panel together", async ({ start }) => {
  const plain = "\\documentclass{article}\n\\begin{document}\nTides rise.\n\\end{document}\n";
  const { text } = applyPreset(plain, {
    preset: findPreset("article")!,
    meta: { ...emptyMeta(), title: "Tides" },
    bibFiles: [],
  });
  const orvu = await start({ project: { "main.tex": text } });
  await showDocumentPanel(orvu);
  const abstract = await typeAbstractTwice(orvu);
  const margins = async () => (await orvu.control("Normal")).getAttribute("aria-checked");
  await orvu.click("Narrow");
  await expect.poll(() => orvu.read("main.tex")).toMatch(/"margins":"narrow"/);

  // From the panel's control, an undo takes back the margins and keeps the abstract typed by hand.
  await orvu.press("Ctrl+Z");
  await expect.poll(() => orvu.read("main.tex")).toMatch(/"margins":"normal"/);
  expect(orvu.read("main.tex")).toContain("Hand abstract.");
  await expect.poll(margins).toBe("true");
  expect(await abstract()).toBe("Hand abstract.");

  // From the editor, the next undo takes back the typing, and the panel follows.
  await (await orvu.find(".cm-content")).click();
  await orvu.press("Ctrl+Z");
  await expect.poll(() => orvu.read("main.tex")).not.toContain("Hand abstract.");
  await expect.poll(abstract).toBe("Panel abstract.");
  await orvu.click("Narrow");
  await expect.poll(() => orvu.read("main.tex")).toMatch(/"margins":"narrow"/);
  expect(orvu.read("main.tex")).not.toContain("Hand abstract.");
  expect(await orvu.text(".cm-content")).toContain("Panel abstract.");
});

test("a layout chosen, an abstract typed in both places, and an undo in the editor keep the editor's text", async ({
  start,
}) => {
  const plain = "\\documentclass{article}\n\\begin{document}\nTides rise.\n\\end{document}\n";
  const orvu = await start({ project: { "main.tex": plain } });
  await showDocumentPanel(orvu);
  await orvu.click("Choose a preset");
  await orvu.click("Article");
  await orvu.click("Use Article");
  await typeAbstractTwice(orvu);
  const shown = () => orvu.text(".cm-content");
  await orvu.click("Narrow");
  await expect.poll(shown).toMatch(/"margins":"narrow"/);

  // The undo takes back the margins alone; the typing stays, and the next change keeps it.
  await (await orvu.find(".cm-content")).click();
  await orvu.press("Ctrl+Z");
  await expect.poll(shown).toMatch(/"margins":"normal"/);
  expect(await shown()).toMatch(/\\begin\{abstract\}\s*Hand abstract\./);
  await orvu.click("Narrow");
  await expect.poll(shown).toMatch(/"margins":"narrow"/);
  await orvu.press("Ctrl+S");
  await expect.poll(() => orvu.read("main.tex")).toMatch(/"margins":"narrow"/);
  const saved = orvu.read("main.tex");
  expect(saved).toMatch(/\\begin\{abstract\}\s*Hand abstract\./);
  expect(saved).not.toContain("Panel abstract.");
});

test("Ctrl+Z in a text field of the panel takes back that field's typing, and the file follows", async ({
  start,
}) => {
  const plain = "\\documentclass{article}\n\\begin{document}\nTides rise.\n\\end{document}\n";
  const { text } = applyPreset(plain, {
    preset: findPreset("article")!,
    meta: { ...emptyMeta(), title: "Tides" },
    bibFiles: [],
  });
  const orvu = await start({ project: { "main.tex": text } });
  await showDocumentPanel(orvu);
  const abstract = async () => (await orvu.control("Abstract")).getValue();
  await orvu.fill("Abstract", "Panel abstract.");
  await orvu.waitForText("Panel abstract.", ".cm-content");
  await orvu.type(" More");
  await orvu.waitForText("Panel abstract. More", ".cm-content");

  await orvu.press("Ctrl+Z");
  expect(await abstract()).toBe("Panel abstract.");
  await expect.poll(() => orvu.text(".cm-content")).not.toContain("More");
  await orvu.press("Ctrl+Shift+Z");
  expect(await abstract()).toBe("Panel abstract. More");
  await orvu.waitForText("Panel abstract. More", ".cm-content");
});
