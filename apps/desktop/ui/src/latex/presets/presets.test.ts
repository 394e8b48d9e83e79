import paper from "@test/papers/field-notes.tex?raw";
import refs from "@test/papers/refs.bib?raw";
import { compileTex } from "@test/tex";
import { describe, expect, it } from "vitest";
import { findMarkedBlock } from "../generated-regions";
import { applyPreset, type PresetChoice } from "./apply";
import {
  bibtexAlternative,
  CITATION_SETUPS,
  citationSetup,
  setupForFamily,
} from "./citation-styles";
import { citeCommands, documentFamily } from "./document-family";
import { type DocumentMeta, emptyMeta } from "./meta";
import { normaliseValues, type OptionValues } from "./options";
import { findPreset, type Preset, PRESETS } from "./presets";
import { readPresetRecord } from "./record";
import { starterFiles } from "./starter";
import { Survey } from "./survey";
import { presetWarnings } from "./warnings";

const tex = String.raw;
const preset = (id: string) => findPreset(id) as Preset;
const choice = (id: string, rest: Partial<PresetChoice> = {}): PresetChoice => ({
  preset: preset(id),
  bibFiles: ["refs.bib"],
  ...rest,
});
const apply = (text: string, id: string, rest?: Partial<PresetChoice>) =>
  applyPreset(text, choice(id, rest)).text;
const metaOf = (text: string) => readPresetRecord(text)?.meta;
const document = (preamble: string, body = "Text") =>
  `\\documentclass{article}\n${preamble}\n\\begin{document}\n${body}\n\\end{document}\n`;

const META: DocumentMeta = {
  title: "Tides",
  authors: [
    {
      name: "Ann Lee",
      affiliation: "Harbour Institute",
      email: "ann_lee@example.org",
      country: "Norway",
    },
    { name: "Bo Wu", affiliation: "Delta College", email: "", country: "Chile" },
  ],
  date: "",
  abstract: "Sand moves.",
  keywords: ["sand", "water"],
};

function buildStarter(
  id: string,
  meta: DocumentMeta,
  withBibliography: boolean,
  options?: OptionValues,
) {
  const files = starterFiles({ preset: preset(id), meta, options }, withBibliography);
  const contents = Object.fromEntries(files.map((file) => [file.path, file.contents]));
  return compileTex(contents, { resolve: withBibliography });
}

describe("with real TeX", () => {
  it.each(PRESETS.map(({ id }) => id))("the %s starter builds with its citation", async (id) => {
    const build = await buildStarter(id, META, true);
    expect(build.errors).toEqual([]);
    expect(build.log).not.toMatch(/Citation .* undefined/);
    expect(build.text).toMatch(/Tides.*Ann Lee.*Sand moves.*Vedir/i);
  });

  it.each(CITATION_SETUPS.map(({ value }) => value))(
    "the article builds with the %s citations resolved",
    async (citations) => {
      const build = await buildStarter("article", META, true, { citations });
      expect(build.errors).toEqual([]);
      expect(build.log).not.toMatch(/Citation .* undefined|There were undefined/);
      expect(build.text).toMatch(/like this.*(Vedir|TEXbook)/i);
    },
  );

  it.each([
    ["article", "british", "Introduction", "custom", "relaxed", "spaced", "blue"],
    ["thesis", "ngerman", "Inhaltsverzeichnis", "narrow", "onehalf", "indent", "red"],
    ["book", "ngerman", "Inhaltsverzeichnis", "wide", "double", "spaced", "hidden"],
  ])(
    "an untitled %s builds in %s with its options changed",
    async (id, language, printed, ...rest) => {
      const [margins, spacing, paragraphs, links] = rest;
      const build = await buildStarter(id, emptyMeta(), false, {
        paper: "letter",
        margins,
        size: "14",
        spacing,
        paragraphs,
        language,
        numbering: "none",
        links,
      });
      expect(build.errors).toEqual([]);
      expect(build.text).toContain(printed);
      expect(build.text).not.toMatch(/1 Introduction/);
    },
  );

  it("a hand-written paper goes to IEEE and back without loss", async () => {
    const article = apply(paper, "article");
    const ieee = apply(article, "ieee");
    expect(apply(ieee, "article")).toBe(article);
    expect(article).toContain(paper.slice(paper.indexOf("\\usepackage"), paper.indexOf("\\title")));
    expect(article).toContain(
      paper.slice(paper.indexOf("\\section"), paper.indexOf("\\bibliographystyle")),
    );
    for (const text of [article, ieee]) {
      const build = await compileTex({ "main.tex": text, "refs.bib": refs });
      expect(build.errors).toEqual([]);
      expect(build.text).toMatch(/Ann Lee.*Harbour Institute.*ann.lee@example.org/);
      expect(build.text).toContain("Delta College");
    }
  });
});

describe("applying a preset", () => {
  it.each(PRESETS.map(({ id }) => id))(
    "%s changes no byte the second time and keeps hand edits",
    (id) => {
      const once = apply(paper, id, { meta: META });
      expect(applyPreset(once, choice(id))).toEqual({ text: once, edited: [] });

      const edited = once
        .replace("\nSand moves.", "\nSand drifts.")
        .replace("\\title{Tides}", "\\title{Bars}");
      const again = applyPreset(edited, choice(id));
      expect(again.edited).toContain("TITLE");
      expect(metaOf(again.text)).toEqual({ ...META, title: "Bars", abstract: "Sand drifts." });
    },
  );

  it.each(PRESETS.map(({ id }) => id))(
    "%s reads the title page from its blocks when an undo took back only the preset line",
    (id) => {
      const once = apply(paper, id, { meta: META });
      const later = apply(once, id, { meta: { ...META, title: "Bars", abstract: "Sand drifts." } });
      const line = (text: string) => /^%% Orvu preset .*$/m.exec(text)![0];
      const stale = later.replace(line(later), line(once));
      expect(stale).not.toBe(later);
      const abstract = later.includes("Sand drifts.") ? "Sand drifts." : META.abstract;
      expect(new Survey(stale).meta()).toMatchObject({ title: "Bars", abstract });
      expect(metaOf(apply(stale, id))).toMatchObject({ title: "Bars", abstract });
    },
  );

  it.each(PRESETS.map(({ id }) => id))(
    "%s takes an abstract of the body into its title block, once",
    (id) => {
      const abstract = "\\begin{abstract}\nSand moves.\n\\end{abstract}\n";
      const text = apply(document("\\title{Tides}", `\\maketitle\n${abstract}Text.`), id);
      expect(metaOf(text)?.abstract).toBe("Sand moves.");
      expect(new Survey(text).meta().abstract).toBe("Sand moves.");
      expect(text.split("Sand moves.").length - 1).toBeLessThanOrEqual(2);
      expect(text).toContain("Sand moves.\n");
      const typed = apply(text, id, { meta: { ...metaOf(text)!, abstract: "Sand drifts." } });
      expect(typed).not.toContain("Sand moves.");
    },
  );

  it("keeps lines between the preset line and the block, and knows its blocks with CRLF", () => {
    const text = apply(paper, "article").replace("%% BEGIN", "\\RequirePackage{fix-cm}\n%% BEGIN");
    expect(apply(text, "article")).toBe(text);
    expect(findMarkedBlock(text.replaceAll("\n", "\r\n"), "PREAMBLE")?.edited).toBe(false);
  });

  it("reads the authors of a front matter", () => {
    const front = tex`\begin{frontmatter}\title{T\tnoteref{a}}
      \author[x]{Ann\corref{c}} \ead{a_b@c.org} \ead[url]{c.org} \author[y]{Bo}
      \affiliation[x]{organization={Lab}, city={Oslo}} \address[y]{Hall, Leith}
      \begin{keyword}a \sep b\end{keyword}\end{frontmatter}`;
    expect(metaOf(apply(document("", front), "article"))).toMatchObject({
      title: "T",
      authors: [
        { name: "Ann", affiliation: "Lab, Oslo", email: "a_b@c.org" },
        { name: "Bo", affiliation: "Hall, Leith", email: "" },
      ],
      keywords: ["a", "b"],
    });
  });

  it("takes a title from the body, but none from definitions, comments or verbatim text", () => {
    const kept = [tex`\newcommand{\x}{\title{No}}`, tex`% \title{No}`, tex`\verb|\maketitle|`];
    const text = apply(
      document(`${kept[0]}\n${kept[1]}`, `${kept[2]}\\title{Yes % sure\n}\\maketitle Hi`),
      "acm",
    );
    expect(metaOf(text)?.title).toBe("Yes");
    for (const line of [...kept, "%% END ORVU TITLE\n Hi"]) expect(text).toContain(line);
  });

  it("writes only the preamble into a text without a body", () => {
    expect(apply("Text", "article").match(/%% BEGIN ORVU \w+/g)).toEqual([
      "%% BEGIN ORVU PREAMBLE",
    ]);
  });

  it("leaves fonts and citations to the user's own packages", () => {
    const text = apply(document(tex`\usepackage{fontspec,natbib}`), "article", {
      options: { citations: "apa" },
    });
    expect(text).not.toMatch(/\{(fontenc|lmodern|biblatex)\}/);
    expect(text).toContain("\\bibliographystyle{plainnat}\n\\bibliography{refs}");
  });

  it("normalises stored options", () => {
    const stored = {
      marginTop: "12.7",
      marginBottom: "x",
      marginInner: " 100 ",
      margins: "default",
      size: "10.4",
      font: "?",
      own: "1",
    };
    expect(normaliseValues(preset("article").options, stored)).toMatchObject({
      marginTop: "13",
      marginBottom: "30",
      marginInner: "80",
      margins: "normal",
      size: "10.5",
      font: "lmodern",
      own: "1",
    });
    expect(apply(paper, "article", { options: stored })).toContain(
      "[fontsize=10.5pt,a4paper,oneside]",
    );
  });
});

describe("warnings", () => {
  const messages = (text: string, chosen: PresetChoice) =>
    presetWarnings(text, chosen, false).map((warning) => warning.message);

  it("name what will not build", () => {
    const text = document(
      tex`\usepackage{geometry}\author{A \\ Lab}`,
      tex`\chapter{A}\inst{1}\inst{2}\cite{a}`,
    );
    expect(messages(text, choice("acm", { bibFiles: [] }))).toEqual([
      "ACM has no chapters, so the \\chapter commands in this document won't build.",
      "acmart doesn't work with the geometry package. Remove it from your preamble.",
      "\\inst only exists in llncs.",
      "ACM needs a country for every affiliation. Add one to each author.",
      "The document cites sources, but the project has no .bib file, so no bibliography is added.",
    ]);
  });

  it("pass over the managed blocks, except to say that edits will be lost", () => {
    const text = apply(paper, "ieee").replace("{cite}", "{url}");
    expect(messages(text, choice("article", { options: { citations: "mla" } }))).toEqual([
      "MLA needs Biber, which isn't working on this computer. Switch to Chicago author-date with BibTeX, or reinstall Biber.",
      "Your edits to the managed preamble will be replaced. The title, abstract and keywords are kept.",
    ]);
  });
});

describe("citation styles", () => {
  it.each([
    [tex`\bibliographystyle{IEEEtranN}`, "ieee"],
    [tex`\usepackage[style=ext-authoryear-comp]{biblatex}`, "authoryear"],
    [tex`\usepackage[bibstyle = ieee-alphabetic]{biblatex}`, "ieee"],
    [tex`\usepackage{biblatex-chicago}`, "chicago-notes"],
    [tex`\usepackage{natbib}\bibliographystyle{plainnat}`, "authoryear"],
    [tex`\usepackage[super]{natbib}`, "numeric"],
    [tex`\documentclass{acmart} % \usepackage{apacite}`, "acm"],
    [`%% Orvu preset {"id":"elsevier","options":{"citations":"authoryear"}}`, "authoryear"],
    [`%% Orvu preset {"id":"thesis","options":{"citations":"nature-bibtex"},"meta":3}`, "nature"],
    [`%% Orvu preset {"id":`, "numeric"],
  ])("recognises %s", (text, family) => {
    expect(documentFamily(text).id).toBe(family);
  });

  it.each([
    [tex`\usepackage[round,authoryear]{natbib}`, "natbib"],
    [tex`\documentclass[authoryear]{elsarticle}`, "natbib"],
    [tex`\usepackage[natbib=true]{biblatex}\usepackage{natbib}`, "biblatex"],
    [tex`\usepackage[authordate]{biblatex-chicago}`, "biblatex"],
    [tex`\usepackage{apacite} % \usepackage{natbib}`, "latex"],
  ])("tells whose \\cite %s uses", (text, commands) => {
    expect(citeCommands(text)).toBe(commands);
  });

  it("falls back on the tool that is there", () => {
    expect(setupForFamily("ams", true).value).toBe("ams");
    expect(setupForFamily("apa", false).value).toBe("apa-bibtex");
    expect(setupForFamily("mla", false).value).toBe("mla");
    expect(bibtexAlternative(citationSetup("numeric"))?.value).toBe("natbib-numeric");
  });
});
