import { execFileSync } from "node:child_process";
import { existsSync, readdirSync, readFileSync } from "node:fs";
import { delimiter, join } from "node:path";
import { deflateSync } from "node:zlib";
import { expect } from "vitest";
import type { Orvu } from "./harness/orvu";
import { freePort } from "./harness/ports";
import { runsOf } from "./harness/processes";
import { REPOSITORY } from "./harness/paths";
import { test } from "./harness/test";
import { waitFor } from "./harness/wait";

const DIALOG = "[role=dialog]";

/** Pandoc 3 for the program: the machine's, or the one that `scripts/setup` unpacked. */
const WITH_PANDOC = {
  PATH: [join(REPOSITORY, ".tools/bin"), process.env.PATH].join(delimiter),
};
const WITHOUT_PANDOC = {
  PATH: (process.env.PATH ?? "")
    .split(delimiter)
    .filter((folder) => !existsSync(join(folder, "pandoc")))
    .join(delimiter),
};

const PNG = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAAAAAA6fptVAAAACklEQVR4nGNoAAAAggCBd81ytgAAAABJRU5ErkJggg==",
  "base64",
);

const PAPER = {
  "main.tex": String.raw`\documentclass{article}
\usepackage{graphicx,amsmath}
\graphicspath{{figures/}}
\title{Engines}
\author{Ada Lovelace}
\begin{document}
\maketitle
\input{chapters/intro}
\begin{equation}\label{eq:sum} a = b + c \end{equation}
See \eqref{eq:sum} and \cite{ada}.
\begin{tabular}{ll} one & two \end{tabular}

\includegraphics{plot}
\includegraphics{chart}
\bibliographystyle{plain}
\bibliography{refs}
\end{document}
`,
  "chapters/intro.tex": "\\section{Introduction}\nThe introduction.\n",
  "refs.bib": "@book{ada, title={Notes on the Engine}, author={Ada Lovelace}, year={1843}}\n",
  "figures/plot.png": PNG,
};

function pandoc(args: string[], cwd: string): void {
  execFileSync("pandoc", args, { cwd, env: { ...process.env, ...WITH_PANDOC } });
}

/** A one-page PDF figure, made by the machine's TeX. */
function makePdfFigure(folder: string): void {
  const source = join(folder, "chart.tex");
  execFileSync("sh", [
    "-c",
    `printf '%s' '\\documentclass{article}\\pagestyle{empty}\\begin{document}Chart\\end{document}' > "${source}"`,
  ]);
  execFileSync("pdflatex", ["-interaction=nonstopmode", "chart.tex"], { cwd: folder });
}

function zipEntries(archive: string): string[] {
  return execFileSync("unzip", ["-Z1", archive], { encoding: "utf8" }).split("\n").filter(Boolean);
}

async function openFromPalette(orvu: Orvu, action: string): Promise<void> {
  await orvu.runFromPalette(action);
}

async function shoot(orvu: Orvu, name: string): Promise<void> {
  for (const theme of ["light", "dark"] as const) {
    await orvu.setTheme(theme);
    for (const width of [1440, 720]) {
      await orvu.resize(width, 900);
      await orvu.screenshot(`${name}-${theme}-${width}`);
    }
  }
  await orvu.setTheme("light");
  await orvu.resize(1440, 900);
}

async function exportTo(orvu: Orvu, format: string, title: string, path: string, saved: string) {
  await orvu.click(format);
  await orvu.waitForText("Headings, lists", DIALOG);
  await orvu.click("Export...");
  await orvu.desktop.pickPath(title, path);
  await orvu.waitForText(`Saved ${saved}`, DIALOG, 120_000);
}

test("a paper exports to Word, Markdown, HTML and EPUB with its pictures", async ({
  start,
  desktop,
}) => {
  const project = desktop.home.write(PAPER, "paper");
  makePdfFigure(join(project, "figures"));
  const orvu = await start({ project, env: WITH_PANDOC });
  await orvu.waitForText("Engines");

  await openFromPalette(orvu, "Export as Word document");
  await orvu.waitForText("Headings, lists", DIALOG, 60_000);
  const summary = await orvu.text(DIALOG);
  expect(summary).toContain("Title and authors");
  expect(summary).toContain("2 figures, the PDF one as an image");
  expect(summary).toContain("1 citation, formatted from refs.bib");
  expect(summary).not.toContain("included files");
  expect(summary).toContain("Cambria, 11 pt. Headings in black.");
  await shoot(orvu, "convert-export");

  const out = desktop.home.write({}, "out");
  await exportTo(orvu, "Word", "Export as Word document", join(out, "paper"), "paper.docx");
  const media = zipEntries(join(out, "paper.docx")).filter((entry) =>
    entry.startsWith("word/media/"),
  );
  expect(media).toHaveLength(2);
  const word = execFileSync("unzip", ["-p", join(out, "paper.docx"), "word/document.xml"], {
    encoding: "utf8",
  });
  expect(word).toContain("References");
  await shoot(orvu, "convert-export-saved");

  await exportTo(orvu, "Markdown", "Export as Markdown", join(out, "My Paper"), "My Paper.md");
  expect(readdirSync(join(out, "My Paper-figures")).sort()).toEqual(["chart.png", "plot.png"]);
  const markdown = readFileSync(join(out, "My Paper.md"), "utf8");
  expect(markdown).toContain("My%20Paper-figures/plot.png");
  // The document's numbered style, as the layout names it.
  expect(markdown).toContain("\\[1\\]");

  await exportTo(orvu, "HTML", "Export as HTML", join(out, "paper"), "paper.html");
  expect(readFileSync(join(out, "paper.html"), "utf8")).toContain('src="data:image/png;base64,');

  await exportTo(orvu, "EPUB", "Export as EPUB", join(out, "paper"), "paper.epub");
  expect(zipEntries(join(out, "paper.epub"))).toContain("EPUB/content.opf");

  await orvu.click("Done");
  await waitFor("the dialog to close", async () => (await orvu.count(DIALOG)) === 0);
});

test("Word and Markdown documents become projects that build at once", async ({
  start,
  desktop,
}) => {
  const sources = desktop.home.write(
    {
      "report.md": `---
title: The Report
author: Ada
---

::: {custom-style="Abstract"}
We count the fish.
:::

# Findings

+-----+-----+
| tall| one |
|     +-----+
|     | two |
+-----+-----+

![A plot](plot.png) ![A chart](chart.png)

[Check this.]{.comment-start id="0" author="Bob"}Counted[]{.comment-end id="0"} twice.
`,
      "plot.png": PNG,
      "chart.png": Buffer.concat([PNG, Buffer.from("other")]),
      "my_notes.md": "Notes that cite [@knuth84].\n\n- [x] done\n- [ ] open\n",
    },
    "sources",
  );
  pandoc(["report.md", "--resource-path=.", "-o", "report.docx"], sources);
  const projects = desktop.home.write({}, "projects");
  const orvu = await start({ env: WITH_PANDOC });

  await orvu.click("Menu");
  for (const entry of ["File", "Import", "Word Document..."]) await orvu.click(entry);
  await desktop.pickPath("Import Word document", join(sources, "report.docx"));
  await orvu.waitForText("Import Word document", DIALOG);
  expect(await orvu.text(DIALOG)).toContain("report.docx");
  await orvu.click("Change");
  await desktop.pickPath("Choose where to create the project", projects);
  await orvu.waitForText("projects/report", DIALOG);
  await shoot(orvu, "convert-import");
  await orvu.click("Import");
  await orvu.waitForText("Imported report.docx", DIALOG, 120_000);
  const kept = await orvu.text(DIALOG);
  expect(kept).toContain("2 images in figures");
  expect(kept).toContain("1 comment from Word is left out.");
  // The merged cell comes through, and the table has no colours to lose.
  expect(kept).not.toContain("simplified");
  await shoot(orvu, "convert-import-done");
  await orvu.click("Done");
  // The project that was open before has a preview too: the new one is shown first.
  await orvu.waitForText("Findings", ".cm-content");
  await orvu.waitForText("1 page", "section[aria-label=Preview]", 120_000);
  const main = readFileSync(join(projects, "report/main.tex"), "utf8");
  expect(main).toContain("The Report");
  expect(main).toMatch(/"abstract":"We count the fish."/);

  await orvu.click("Menu");
  for (const entry of ["File", "Import", "Markdown..."]) await orvu.click(entry);
  await desktop.pickPath("Import Markdown", join(sources, "my_notes.md"));
  await orvu.waitForText("Import Markdown file", DIALOG);
  await orvu.click("Change");
  const notes = desktop.home.write({}, "notes");
  await desktop.pickPath("Choose where to create the project", notes);
  await orvu.waitForText("notes/my_notes", DIALOG);
  await orvu.press("Ctrl+Enter");
  await orvu.waitForText("Imported my_notes.md", DIALOG, 120_000);
  await orvu.press("Enter");
  await waitFor("the dialog to close", async () => (await orvu.count(DIALOG)) === 0);
  await orvu.waitForText("Notes that cite", ".cm-content");
  await orvu.waitForText("1 page", "section[aria-label=Preview]", 120_000);
  expect(readFileSync(join(notes, "my_notes/main.tex"), "utf8")).toContain("\\title{my\\_notes}");
});

test("without Pandoc the export offers the download, and Cancel closes both", async ({ start }) => {
  const orvu = await start({ project: PAPER, env: WITHOUT_PANDOC });
  await orvu.waitForText("Engines");
  await openFromPalette(orvu, "Export as HTML");
  await orvu.waitForText("Download Pandoc", DIALOG);
  // The size comes with the release's details, a moment after the dialog.
  await orvu.waitForText("Orvu downloads Pandoc 3.12.1 from GitHub (about 35 MB)", DIALOG);
  const offer = await orvu.text(DIALOG);
  expect(offer).toContain("Verified against its published SHA-256 checksum before install");
  await shoot(orvu, "convert-pandoc");
  await orvu.click("Cancel");
  await waitFor("both dialogs to close", async () => (await orvu.count(DIALOG)) === 0);
});

test("settings offer the Pandoc download, and a failed one says why and keeps nothing", async ({
  start,
  desktop,
}) => {
  // Every request goes through a proxy on this computer that takes no connections.
  const proxy = `http://127.0.0.1:${await freePort()}`;
  const orvu = await start({
    project: PAPER,
    env: { ...WITHOUT_PANDOC, https_proxy: proxy, HTTPS_PROXY: proxy },
  });
  await orvu.waitForText("Engines");
  await orvu.press("Ctrl+,");
  await orvu.click("Building");
  await orvu.waitForText("Not installed. Pandoc templates need it, a download of about 35 MB.");
  await orvu.click("Install...");
  await orvu.waitForText("Download Pandoc", DIALOG);
  await orvu.click("Download");
  await orvu.waitForText("Orvu couldn't download Pandoc:", DIALOG, 60_000);
  expect(await orvu.text(DIALOG)).toContain("Check your connection and try again.");
  expect(await orvu.text(`${DIALOG} footer`)).toContain("Retry");
  await shoot(orvu, "convert-pandoc-failed");
  const tools = join(desktop.home.path, ".local/share/app.orvu.Orvu/tools/pandoc");
  const left = existsSync(tools) ? readdirSync(tools) : [];
  expect(left.filter((name) => name.startsWith(".download-"))).toEqual([]);

  await orvu.click("Cancel");
  await orvu.waitForText("Not installed. Pandoc templates need it");
  await orvu.find('[aria-label="Search settings"]');
});

test("what an export can't keep is named, and nothing else", async ({ start }) => {
  const orvu = await start({
    project: {
      "main.tex": String.raw`\documentclass{article}
\usepackage{graphicx,tikz}
\begin{document}
\section{Start}
\input{chapters/missing}
\begin{tikzpicture}\draw (0,0) -- (1,1);\end{tikzpicture}
\includegraphics{gone}
\begin{tabular}{l|l} a & b \end{tabular}
\end{document}
`,
    },
    env: WITH_PANDOC,
  });
  await orvu.waitForText("Start");
  await openFromPalette(orvu, "Export as Word document");
  await orvu.waitForText("Headings, lists", DIALOG, 60_000);
  const lost = (await orvu.text(`${DIALOG} .loses`)).split("\n").filter(Boolean);
  expect(lost).toEqual([
    "Included files Orvu couldn't find (main.tex, line 5)",
    "TikZ pictures (main.tex, line 6)",
    "The figure gone, which Orvu can't find",
    "Rules between rows or columns in 1 table (main.tex, line 8). Word leaves them out.",
    "The layout's page design. Word uses the styles below.",
  ]);
  await shoot(orvu, "convert-export-lost");
});

test("the export takes numbering and citation style also from a file the preamble inputs", async ({
  start,
}) => {
  const orvu = await start({
    project: {
      "main.tex": String.raw`\documentclass{article}
\input{settings}
\addbibresource{refs.bib}
%\setcounter{secnumdepth}{3}
\begin{document}
\section{Start}
See \cite{ada}.
\printbibliography
\end{document}
`,
      "settings.tex": String.raw`\usepackage[style=authoryear]{biblatex}
\setcounter{secnumdepth}{-1}
`,
      "refs.bib": "@book{ada, title={Notes on the Engine}, author={Ada Lovelace}, year={1843}}\n",
    },
    env: WITH_PANDOC,
  });
  await orvu.waitForText("Start");
  await openFromPalette(orvu, "Export as Word document");
  await orvu.waitForText(
    "Citations follow the author and year style, like in the PDF.",
    DIALOG,
    60_000,
  );
  expect(await (await orvu.control("Number sections")).isSelected()).toBe(false);
});

/** The Pandoc runs among the program's children. */
function pandocRuns(orvu: Orvu): number[] {
  return runsOf(orvu.process.pid, "pandoc");
}

test("a cancelled export shows no error and leaves no Pandoc and no work folder", async ({
  start,
  desktop,
}) => {
  const paragraph = "The rate $r_i = k x_i^2$ agrees with the model within its error. ".repeat(8);
  const sections = Array.from(
    { length: 120 },
    (_, index) => `\\section{Stage ${index}}\n${`${paragraph}\n\n`.repeat(10)}`,
  );
  const orvu = await start({
    project: {
      "main.tex": `\\documentclass{article}\n\\begin{document}\n${sections.join("")}\\end{document}\n`,
    },
    env: WITH_PANDOC,
  });
  await orvu.waitForText("Stage 0");
  await openFromPalette(orvu, "Export as EPUB");
  await orvu.waitForText("Headings, lists", DIALOG, 60_000);
  await orvu.click("Export...");
  await desktop.pickPath("Export as EPUB", join(desktop.home.path, "long"));
  await orvu.waitForText("Converting with Pandoc...", DIALOG);
  await waitFor("Pandoc to run", async () => pandocRuns(orvu).length > 0);
  await orvu.click("Cancel");

  await orvu.waitForText("Ctrl+↵ to export", DIALOG);
  expect(await orvu.count(`${DIALOG} [role=alert]`)).toBe(0);
  await waitFor("Pandoc to end", async () => pandocRuns(orvu).length === 0);
  const work = join(desktop.home.path, ".cache/app.orvu.Orvu/convert");
  await waitFor("the work folder to go", async () =>
    (existsSync(work) ? readdirSync(work) : []).every((name) => !name.startsWith("export-")),
  );
  expect(existsSync(join(desktop.home.path, "long.epub"))).toBe(false);
});

/** A one-page PDF of `count` translucent squares, which takes seconds to draw. */
function slowPdf(count: number): Uint8Array {
  const operations = ["/G gs"];
  for (let index = 0; index < count; index++) {
    const [x, y, shade] = [(index * 7919) % 600, (index * 104729) % 800, (index % 97) / 97];
    operations.push(`${shade.toFixed(2)} 0.4 1 rg ${x} ${y} 3 3 re f`);
  }
  const content = deflateSync(operations.join("\n"));
  const objects = [
    Buffer.from("<< /Type /Catalog /Pages 2 0 R >>"),
    Buffer.from("<< /Type /Pages /Kids [3 0 R] /Count 1 >>"),
    Buffer.from(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R " +
        "/Resources << /ExtGState << /G << /ca 0.4 >> >> >> >>",
    ),
    Buffer.concat([
      Buffer.from(`<< /Length ${content.length} /Filter /FlateDecode >>\nstream\n`),
      content,
      Buffer.from("\nendstream"),
    ]),
  ];
  const parts = [Buffer.from("%PDF-1.4\n")];
  const offsets: number[] = [];
  let length = parts[0].length;
  objects.forEach((object, index) => {
    offsets.push(length);
    const part = Buffer.concat([
      Buffer.from(`${index + 1} 0 obj\n`),
      object,
      Buffer.from("\nendobj\n"),
    ]);
    parts.push(part);
    length += part.length;
  });
  const table = offsets.map((offset) => `${String(offset).padStart(10, "0")} 00000 n \n`).join("");
  parts.push(
    Buffer.from(
      `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n${table}` +
        `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${length}\n%%EOF\n`,
    ),
  );
  return Buffer.concat(parts);
}

test("Cancel while a PDF figure is drawn ends the export at once and leaves nothing", async ({
  start,
  desktop,
}) => {
  const figure = slowPdf(400_000);
  const orvu = await start({
    project: {
      "main.tex":
        "\\documentclass{article}\\usepackage{graphicx}\n\\begin{document}\nFigures.\n" +
        "\\includegraphics{one}\\includegraphics{two}\\includegraphics{three}\n\\end{document}\n",
      "one.pdf": figure,
      "two.pdf": figure,
      "three.pdf": figure,
    },
    env: WITH_PANDOC,
  });
  await orvu.waitForText("Figures.");
  await openFromPalette(orvu, "Export as Word document");
  await orvu.waitForText("Headings, lists", DIALOG, 60_000);
  await orvu.click("Export...");
  await desktop.pickPath("Export as Word document", join(desktop.home.path, "figures"));
  await orvu.waitForText("Turning PDF figures into images, 1 of 3", DIALOG, 60_000);
  await orvu.click("Cancel");
  const cancelled = Date.now();
  await orvu.waitForText("Ctrl+↵ to export", DIALOG);
  expect(Date.now() - cancelled).toBeLessThan(1000);
  expect(await orvu.count(`${DIALOG} [role=alert]`)).toBe(0);
  const work = join(desktop.home.path, ".cache/app.orvu.Orvu/convert");
  await waitFor("no staged picture to stay", async () =>
    (existsSync(work) ? readdirSync(work) : []).every((name) => !name.startsWith("staged-")),
  );
  expect(existsSync(join(desktop.home.path, "figures.docx"))).toBe(false);
});

test("a document dropped on the start screen is imported from Orvu's own copy", async ({
  start,
  desktop,
}) => {
  const sources = desktop.home.write(
    { "field notes.md": "# Seen\n\nThree herons.\n", "scan.pdf": "%PDF-1.4\n" },
    "sources",
  );
  const orvu = await start({ env: WITH_PANDOC });
  // The first start opens the guide.
  await orvu.waitForText("Welcome to Orvu");
  await openFromPalette(orvu, "Close project");
  await orvu.waitForText("To import a Word or Markdown file, drop it here.");
  await orvu.dropFiles([join(sources, "scan.pdf")], "main");
  await orvu.waitForText(
    "scan.pdf isn't a Word document or a Markdown file. Orvu imports .docx and .md files.",
  );

  await orvu.dropFiles([join(sources, "field notes.md")], "main");
  await orvu.waitForText("Import Markdown file", DIALOG);
  expect(await orvu.text(DIALOG)).toContain("field notes.md");
  const staged = join(desktop.home.path, ".cache/app.orvu.Orvu/convert");
  const copies = readdirSync(staged).filter((name) => name.startsWith("staged-"));
  expect(copies.map((folder) => readdirSync(join(staged, folder)))).toEqual([["field notes.md"]]);
  await orvu.click("Change");
  const projects = desktop.home.write({}, "projects");
  await desktop.pickPath("Choose where to create the project", projects);
  await orvu.waitForText("projects/field notes", DIALOG);
  await orvu.click("Import");
  await orvu.waitForText("Imported field notes.md", DIALOG, 120_000);
  expect(readFileSync(join(projects, "field notes/main.tex"), "utf8")).toContain("Three herons.");
});
