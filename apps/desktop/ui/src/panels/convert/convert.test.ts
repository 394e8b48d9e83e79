import type { ExportInspection, ExportOptions, ImportResult } from "@/bridge/convert";
import type { PandocStatus } from "@/bridge/pandoc";
import { writePresetLine } from "@/latex/generated-regions";
import { withPreambleInputs } from "@/latex/preamble/inputs";
import { describe, expect, it, test, vi } from "vitest";
import { deferred } from "@test/deferred";
import {
  cantKeep,
  cleanStylesHint,
  initialOptions,
  keeps,
  layoutFacts,
  markdownHint,
  rasterName,
  sentOptions,
} from "./export-summary";
import { Exporter, type ExporterServices } from "./exporter.svelte";
import {
  Importer,
  importedMainText,
  importKind,
  keptLines,
  projectPath,
  proposedName,
  type ImporterServices,
} from "./importer.svelte";
import { PandocInstaller, type InstallerServices } from "./pandoc-installer.svelte";

const ARTICLE = "\\documentclass{article}\n\\begin{document}\nText\n\\end{document}\n";

function inspection(changes: Partial<ExportInspection> = {}): ExportInspection {
  return {
    title: null,
    authors: [],
    bibliography: [],
    missingBibliography: [],
    handBibliography: false,
    citations: 0,
    equations: 0,
    numberedEquations: 0,
    tables: 0,
    mergedTables: 0,
    ruledTables: 0,
    ruledTableLocation: null,
    figures: 0,
    missingFigures: [],
    pdfFigures: [],
    vectorFigures: [],
    lost: [],
    referenceDoc: null,
    ...changes,
  };
}

function withPreset(id: string, options: Record<string, string> = {}): string {
  const record = { id, options, meta: {} };
  return writePresetLine(record) + ARTICLE;
}

describe("the layout of an export", () => {
  test.each([
    ["no preset", ARTICLE, "Cambria", 11, true, null],
    ["elsevier", withPreset("elsevier"), "Times New Roman", 12, true, "Elsevier"],
    [
      "an article in Palatino, 12 pt",
      withPreset("article", { font: "palatino", size: "12" }),
      "Palatino Linotype",
      12,
      true,
      "Article",
    ],
    ["no numbering", withPreset("article", { numbering: "none" }), "Cambria", 11, false, "Article"],
    [
      "a negative secnumdepth",
      `\\setcounter{secnumdepth}{-1}\n${ARTICLE}`,
      "Cambria",
      11,
      false,
      null,
    ],
    [
      "a commented-out negative secnumdepth",
      `%\\setcounter{secnumdepth}{-1}\n${ARTICLE}`,
      "Cambria",
      11,
      true,
      null,
    ],
    [
      "a negative secnumdepth set again",
      `\\setcounter{secnumdepth}{-1}\n\\setcounter {secnumdepth} {2}\n${ARTICLE}`,
      "Cambria",
      11,
      true,
      null,
    ],
  ])("%s", (_, text, font, fontSize, numberSections, presetName) => {
    expect(layoutFacts(text)).toMatchObject({ font, fontSize, numberSections, presetName });
  });

  describe("with the files that the preamble inputs", () => {
    const files: Record<string, string> = {
      "paper/settings.tex": "\\input{numbering}\n\\usepackage[style=authoryear]{biblatex}\n",
      "paper/numbering.tex": "\\input{settings}\n\\setcounter{secnumdepth}{-1}\n",
      "paper/chapter.tex": "\\setcounter{secnumdepth}{-2}\n",
    };
    const read = (path: string) => files[path] ?? null;
    const main = (preamble: string) =>
      `\\documentclass{article}\n${preamble}\\begin{document}\n\\input{chapter}\n\\end{document}\n`;

    it("takes the numbering and the citation style from them", () => {
      const text = withPreambleInputs(main("\\input{settings}\n"), "paper/main.tex", read);
      expect(layoutFacts(text)).toMatchObject({
        numberSections: false,
        citations: "authorYear",
        citationStyleName: "the author and year style",
      });
    });

    it("reads each file once on a chain, and the body's files not at all", () => {
      const text = withPreambleInputs(
        main("\\input{settings} % layout\n\\input{missing}\n"),
        "paper/main.tex",
        read,
      );
      const settings = "\\setcounter{secnumdepth}{-1}\n\\usepackage[style=authoryear]{biblatex}";
      expect(text).toBe(main(`\\input{settings}\n${settings} % layout\n\\input{missing}\n`));
    });

    it("reads no input that is commented out or in the body", () => {
      const text = withPreambleInputs(main("%\\input{settings}\n"), "paper/main.tex", read);
      expect(layoutFacts(text)).toMatchObject({ numberSections: true, citations: "numeric" });
    });
  });

  it("names the layout in the hint of Orvu's Word styles", () => {
    expect(cleanStylesHint(layoutFacts(withPreset("elsevier")))).toBe(
      "Times New Roman, 12 pt, matching the Elsevier layout. Headings in black.",
    );
    expect(cleanStylesHint(layoutFacts(ARTICLE))).toBe("Cambria, 11 pt. Headings in black.");
  });
});

describe("what an export keeps and loses", () => {
  const options = (changes: Partial<ExportOptions> = {}) => ({
    ...initialOptions("docx", layoutFacts(ARTICLE), "paper"),
    ...changes,
  });

  it("words each kind of loss", () => {
    const found = inspection({
      lost: [
        { label: "\\foo", count: 3, location: null },
        { label: "\\bar", count: 1, location: "a.tex, line 2" },
        { label: "TikZ pictures", count: 2, location: "main.tex, line 5" },
        { label: "algorithms", count: 1, location: null },
      ],
      citations: 2,
      missingFigures: ["lost.png"],
      vectorFigures: ["plot.eps"],
      numberedEquations: 1,
    });
    expect(cantKeep(found, "html")).toEqual([
      "3 uses of \\foo, a macro Pandoc doesn't know",
      "1 use of \\bar, a macro Pandoc doesn't know (a.tex, line 2)",
      "2 TikZ pictures (main.tex, line 5)",
      "Algorithms",
      "Citation formatting. There is no .bib file, so citations show their keys.",
      "The figure lost.png, which Orvu can't find",
      "plot.eps. EPS figures can't be shown in HTML.",
      "Equation numbering. Numbers are written after each equation instead.",
      "The layout's page design. Readers choose the page size.",
    ]);
    expect(cantKeep(found, "markdown")).not.toContain(
      "Equation numbering. Numbers are written after each equation instead.",
    );
  });

  it("names merged cells only where the format splits them", () => {
    const merged = inspection({ tables: 3, mergedTables: 2 });
    expect(cantKeep(merged, "markdown")).toContain(
      "Merged cells in 2 tables. Markdown splits them into single cells.",
    );
    for (const format of ["docx", "html", "epub"] as const) {
      expect(cantKeep(merged, format).join("\n")).not.toMatch(/Merged cells/);
    }
    expect(cantKeep(inspection({ tables: 3 }), "markdown").join("\n")).not.toMatch(/Merged/);
  });

  it("names the rules inside tables, with the first table's place, for every format", () => {
    const ruled = inspection({ tables: 3, ruledTables: 2, ruledTableLocation: "ch.tex, line 4" });
    expect(cantKeep(ruled, "markdown")).toContain(
      "Rules between rows or columns in 2 tables (ch.tex, line 4). Markdown leaves them out.",
    );
    expect(cantKeep(ruled, "docx")).toContain(
      "Rules between rows or columns in 2 tables (ch.tex, line 4). Word leaves them out.",
    );
    const one = inspection({ tables: 1, ruledTables: 1 });
    expect(cantKeep(one, "html")).toContain(
      "Rules between rows or columns in 1 table. HTML leaves them out.",
    );
    expect(cantKeep(inspection({ tables: 3 }), "epub").join("\n")).not.toMatch(/Rules/);
  });

  it("counts what travels, in the format's words", () => {
    const found = inspection({
      title: "T",
      authors: ["Ada"],
      equations: 1,
      figures: 3,
      pdfFigures: ["a.pdf", "b.pdf"],
      tables: 1,
      citations: 4,
      bibliography: ["refs.bib", "more.bib"],
      handBibliography: true,
    });
    expect(keeps(found, options())).toEqual([
      "Headings, lists, emphasis, footnotes and links",
      "Title and authors",
      "1 formula as Word equations",
      "3 figures, PDF figures as images",
      "1 table",
      "4 citations, formatted from refs.bib, more.bib and the hand-written bibliography",
    ]);
    const markdown = options({ format: "markdown", keepCitationKeys: true });
    expect(keeps(found, markdown).at(-1)).toBe(
      "4 citations as [@key], with refs.bib, more.bib and the hand-written bibliography",
    );
    expect(markdownHint(markdown, found)).toMatch(/^Citations stay as \[@key\]/);
  });

  it("sends keys only with Pandoc's flavour, and a reference document only for Word", () => {
    const found = inspection({ referenceDoc: "reference.docx", bibliography: ["r.bib"] });
    const github = options({ format: "markdown", flavor: "github", keepCitationKeys: true });
    expect(sentOptions(github, true, found)).toMatchObject({
      keepCitationKeys: false,
      referenceDoc: null,
    });
    expect(sentOptions(options(), true, found).referenceDoc).toBe("reference.docx");
    expect(sentOptions(options(), false, found).referenceDoc).toBeNull();
    expect(sentOptions(options(), true, inspection()).referenceDoc).toBeNull();
  });

  it("names the picture of a PDF figure", () => {
    expect(rasterName("plots/Result.PDF")).toBe("Result.png");
  });
});

/** An exporter whose figure step and conversion wait until the test lets them go on. */
function exporterWith(services: Partial<ExporterServices> = {}) {
  const calls: string[] = [];
  const all: ExporterServices = {
    prepare: async () => void calls.push("prepare"),
    inspect: async () => inspection({ pdfFigures: ["a.pdf", "b.pdf"] }),
    pickOutput: async () => "/home/ada/paper.docx",
    rasterize: async (path) => {
      calls.push(`rasterize ${path}`);
      return `/cache/${path}.png`;
    },
    export: vi.fn(async (output: string) => ({ output, notes: [] })),
    cancel: async () => void calls.push("cancel"),
    discard: vi.fn(async () => null),
    ...services,
  };
  return { exporter: new Exporter("docx", ARTICLE, "paper", all), calls, services: all };
}

describe("an export", () => {
  it("saves first, turns the PDF figures into pictures, and sends them", async () => {
    const { exporter, calls, services } = exporterWith({
      rasterize: async (path) => {
        calls.push(`rasterize ${path}`);
        if (path === "b.pdf") throw new Error("unreadable");
        return "/cache/a.png";
      },
    });
    await exporter.inspect();
    await exporter.export();
    expect(calls).toEqual(["prepare", "prepare", "rasterize a.pdf", "rasterize b.pdf"]);
    expect(services.export).toHaveBeenCalledWith(
      "/home/ada/paper.docx",
      expect.objectContaining({ rasters: { "a.pdf": "/cache/a.png" }, fallbackTitle: "paper" }),
    );
    expect(exporter.phase).toBe("done");
  });

  it("converts nothing after a cancel during the figure step", async () => {
    let release = () => {};
    const { exporter, services } = exporterWith({
      rasterize: () => new Promise((resolve) => (release = () => resolve("/cache/a.png"))),
    });
    await exporter.inspect();
    const running = exporter.export();
    await vi.waitFor(() => expect(exporter.status).toMatch(/1 of 2/));
    exporter.cancel();
    release();
    await running;
    expect(services.export).not.toHaveBeenCalled();
    expect(exporter).toMatchObject({ phase: "ready", error: null });
  });

  it("ends a figure that is being drawn at once on Cancel, and keeps none of the pictures", async () => {
    let signal: AbortSignal | undefined;
    let late = (_picture: string) => {};
    const { exporter, services } = exporterWith({
      rasterize: (path, _name, given) => {
        if (path === "a.pdf") return Promise.resolve("/cache/staged-1/a.png");
        signal = given;
        // A picture that takes long, and comes after all even when told to stop.
        return new Promise((resolve) => (late = resolve));
      },
    });
    await exporter.inspect();
    const running = exporter.export();
    await vi.waitFor(() => expect(exporter.status).toMatch(/2 of 2/));
    exporter.cancel();
    await running;
    expect(signal?.aborted).toBe(true);
    expect(services.export).not.toHaveBeenCalled();
    expect(exporter).toMatchObject({ phase: "ready", error: null, status: "" });
    expect(services.discard).toHaveBeenCalledWith("/cache/staged-1/a.png");
    late("/cache/staged-2/b.png");
    await vi.waitFor(() => expect(services.discard).toHaveBeenCalledWith("/cache/staged-2/b.png"));
  });

  it("keeps no picture once the export has used them", async () => {
    const { exporter, services } = exporterWith();
    await exporter.inspect();
    await exporter.export();
    expect(vi.mocked(services.discard).mock.calls.flat()).toEqual([
      "/cache/a.pdf.png",
      "/cache/b.pdf.png",
    ]);
  });

  test.each([
    ["The conversion was cancelled.", null, false],
    ["pandoc-missing:Converting documents needs Pandoc.", null, true],
    [
      "Pandoc couldn't convert the document: boom",
      "Pandoc couldn't convert the document: boom",
      false,
    ],
  ])("failing with %j", async (message, error, pandocShown) => {
    const { exporter } = exporterWith({ export: () => Promise.reject(new Error(message)) });
    await exporter.inspect();
    await exporter.export();
    expect(exporter).toMatchObject({ phase: "ready", error, pandocShown });
  });

  it("offers the download when the reading needs Pandoc, and reads again after the install", async () => {
    const inspect = vi
      .fn<ExporterServices["inspect"]>()
      .mockRejectedValueOnce("pandoc-missing:Converting documents needs Pandoc.")
      .mockResolvedValue(inspection());
    const { exporter } = exporterWith({ inspect });
    await exporter.inspect();
    expect(exporter).toMatchObject({ pandocShown: true, inspection: null, error: null });
    await exporter.pandocInstalled();
    expect(exporter).toMatchObject({ pandocShown: false, phase: "ready" });
  });

  it("stops before the core when the open files can't be saved", async () => {
    const { exporter } = exporterWith({
      prepare: () => Promise.reject(new Error("Orvu couldn't save your changes.")),
    });
    await exporter.inspect();
    expect(exporter).toMatchObject({ phase: "failed", error: "Orvu couldn't save your changes." });
  });

  it("forgets a finished export when the format changes", async () => {
    const { exporter } = exporterWith();
    await exporter.inspect();
    await exporter.export();
    exporter.chooseFormat("epub");
    expect(exporter).toMatchObject({ phase: "ready", result: null });
    expect(exporter.options.format).toBe("epub");
  });
});

const STATUS: PandocStatus = { installed: null, version: "3.12.1", downloadBytes: 35_363_545 };

function installerWith(status: PandocStatus, install?: InstallerServices["install"]) {
  const onInstalled = vi.fn();
  const installer = new PandocInstaller({
    status: async () => status,
    install: install ?? (async () => null),
    cancel: async () => null,
    onInstalled,
  });
  return { installer, onInstalled };
}

describe("the Pandoc download", () => {
  it("offers nothing to download on an unsupported computer", async () => {
    const { installer } = installerWith({ ...STATUS, downloadBytes: null });
    await installer.load();
    expect(installer.unsupported).toBe(true);
    expect(installer.lede).toContain("Orvu has no Pandoc download for this computer.");
    await installer.download();
    expect(installer.phase).toBe("ready");
  });

  it("follows the bytes, checks at the end, and hands on the new status", async () => {
    const installed: PandocStatus = {
      ...STATUS,
      installed: { path: "/data/pandoc", version: "3.12.1", origin: "orvu" },
    };
    const seen: string[] = [];
    const { installer, onInstalled } = installerWith(STATUS, async (onProgress) => {
      onProgress({ done: 17_700_000, total: 35_363_545 });
      seen.push(`${installer.phase} ${installer.percent.toFixed(0)} ${installer.progressText}`);
      onProgress({ done: 35_363_545, total: 35_363_545 });
      seen.push(installer.phase);
      return installed;
    });
    await installer.load();
    expect(installer.lede).toContain("from GitHub (about 35 MB)");
    await installer.download();
    expect(seen).toEqual(["downloading 50 17.7 of 35.4 MB", "unpacking"]);
    expect(onInstalled).toHaveBeenCalledWith(installed);
    expect(installer.title).toBe("Pandoc is ready");
  });

  it("says that a cancelled download left nothing, and that a failed one may be retried", async () => {
    const { installer } = installerWith(STATUS);
    await installer.load();
    await installer.download();
    expect(installer).toMatchObject({ phase: "ready", cancelled: true });

    const failing = installerWith(STATUS, () => Promise.reject(new Error("checksum"))).installer;
    await failing.load();
    await failing.download();
    expect(failing).toMatchObject({ phase: "error", error: "checksum" });
  });
});

function result(changes: Partial<ImportResult> = {}): ImportResult {
  return {
    staging: "/cache/import-1",
    source: "markdown",
    suggestedName: "my_notes",
    body: "\nHello \\citep{k}.\n",
    preamble: ["\\usepackage{natbib}"],
    title: "",
    authors: [],
    date: "",
    abstract: "",
    bibliography: false,
    figures: 0,
    notes: [],
    ...changes,
  };
}

function importerWith(services: Partial<ImporterServices> = {}, source = "/home/ada/my_notes.md") {
  const all: ImporterServices = {
    convert: vi.fn(async () => result()),
    create: vi.fn(async (_staging: string, parent: string, name: string) => `${parent}/${name}`),
    cancel: vi.fn(async () => null),
    discard: vi.fn(async () => null),
    pickLocation: async () => "C:\\Users\\ada",
    onOpen: vi.fn(),
    ...services,
  };
  return { importer: new Importer(source, "markdown", "/home/ada/Documents", all), services: all };
}

describe("an import", () => {
  test.each([
    ["paper.DOCX", "docx"],
    ["notes.markdown", "markdown"],
    ["notes.txt", "markdown"],
    ["picture.png", null],
    ["README", null],
  ])("of %s", (name, kind) => expect(importKind(name)).toBe(kind));

  test.each([
    ["/home/ada/.docx", "Imported"],
    ["C:\\Users\\ada\\ Report.v2.docx", "Report.v2"],
    ["/home/ada/notes.md", "notes"],
  ])("proposes a name for %s", (source, name) => expect(proposedName(source)).toBe(name));

  it("joins the project's path with the location's own separator", () => {
    expect(projectPath("C:\\Users\\ada", "Notes")).toBe("C:\\Users\\ada\\Notes");
    expect(projectPath("/home/ada/", "Notes")).toBe("/home/ada/Notes");
  });

  it("writes a main file in the Article layout whose title is the escaped project name", () => {
    const text = importedMainText(result(), "my_notes");
    expect(text).toContain("\\title{my\\_notes}");
    expect(text).toContain("\\usepackage{natbib}");
    expect(text).toMatch(/Hello \\citep\{k\}\.\n[^]*\\end\{document\}\n$/);
    expect(keptLines(result({ figures: 2, bibliography: true, title: "T" }))).toEqual([
      "Text, headings, lists, footnotes and links in main.tex",
      "2 images in figures",
      "The bibliography in refs.bib",
      "Title",
      "The Article layout, which you can change in Document settings",
    ]);
  });

  it("converts once, even when the creation fails, and drops an unused conversion on closing", async () => {
    const create = vi
      .fn<ImporterServices["create"]>()
      .mockRejectedValueOnce(new Error("/home/ada/Documents/my_notes already exists."))
      .mockResolvedValue("/home/ada/Documents/Notes");
    const { importer, services } = importerWith({ create });
    await importer.import();
    expect(importer).toMatchObject({
      phase: "ready",
      error: "/home/ada/Documents/my_notes already exists.",
    });
    importer.name = "Notes";
    await importer.import();
    expect(services.convert).toHaveBeenCalledTimes(1);
    expect(services.onOpen).toHaveBeenCalledWith("/home/ada/Documents/Notes");
    importer.close();
    expect(services.discard).not.toHaveBeenCalled();

    const failed = importerWith({ create: () => Promise.reject(new Error("no room")) });
    await failed.importer.import();
    failed.importer.close();
    expect(failed.services.discard).toHaveBeenCalledWith("/cache/import-1");
  });

  test.each([
    ["a Cancel keeps it for the next attempt", false, []],
    ["closing drops its staging folder", true, ["/cache/import-1"]],
  ])(
    "makes no project from a conversion that answers after the user stopped it: %s",
    async (_, closes, discarded) => {
      const converted = deferred<ImportResult>();
      const { importer, services } = importerWith({ convert: () => converted.promise });
      const importing = importer.import();
      if (closes) importer.close();
      else importer.cancel();
      converted.resolve(result());
      await importing;
      expect(services.cancel).toHaveBeenCalled();
      expect(services.create).not.toHaveBeenCalled();
      expect(services.onOpen).not.toHaveBeenCalled();
      expect(importer).toMatchObject({ phase: "ready", error: null });
      expect(importer.result === null).toBe(closes);
      expect(vi.mocked(services.discard).mock.calls.flat()).toEqual(discarded);
    },
  );

  it("leaves a running creation its folder when the dialog closes, and drops it if it fails", async () => {
    const created = deferred<string>();
    const { importer, services } = importerWith({ create: () => created.promise });
    const importing = importer.import();
    await vi.waitFor(() => expect(importer.phase).toBe("creating"));
    importer.close();
    expect(services.discard).not.toHaveBeenCalled();
    created.reject(new Error("no room"));
    await importing;
    expect(services.discard).toHaveBeenCalledWith("/cache/import-1");
  });

  it("imports nothing with a blank name and shows no error for a cancel", async () => {
    const { importer, services } = importerWith({
      convert: vi.fn(() => Promise.reject(new Error("The conversion was cancelled."))),
    });
    importer.name = "  ";
    await importer.import();
    expect(services.convert).not.toHaveBeenCalled();
    importer.name = "x";
    await importer.import();
    expect(importer).toMatchObject({ phase: "ready", error: null, result: null });
  });
});
