import refs from "@test/papers/refs.bib?raw";
import { compileTex, TEX_TIMEOUT } from "@test/tex";
import { describe, expect, it } from "vitest";
import { type BibEntry, readBibEntries } from "../bibtex/entries";
import { applyPreset } from "../presets/apply";
import { citationFamily } from "../presets/citation-styles";
import { citeCommands, documentFamily } from "../presets/document-family";
import { PRESETS } from "../presets/presets";
import { readBblLabels, readBibcites } from "../readers/build-marks";
import { authorList } from "./author-lists";
import { isGermanDocument } from "./german";
import { type CitationOptions, citationForm, formatCitation } from "./in-text";
import { citationLabels } from "./labels";
import { noteNumbers } from "./note-numbers";
import { formatReference } from "./reference";
import { listedKeys, referenceList } from "./reference-list";
import type { RichText } from "./rich-text";
import { familySample } from "./sample";

const tex = String.raw;
const bibliography = readBibEntries(refs);
const entry = (key: string) => bibliography.get(key) as BibEntry;
const marked = (runs: RichText) =>
  runs.map((run) => (run.italic ? `_${run.text}_` : run.text)).join("");

describe("citations in the text", () => {
  const items = ["zorn1999", "ames2001"].map((key, index) => ({
    key,
    entry: entry(key),
    label: `${index + 1}`,
  }));
  const NOTES = { prenote: "see ", postnote: "12--15" };

  it.each<[string, CitationOptions, string]>([
    ["authoryear", NOTES, "(see Zorn and van der Berg, 1999; Ames, 2001, pp. 12–15)"],
    [
      "authoryear",
      { ...NOTES, form: "textual", german: true },
      "Zorn and van der Berg (see 1999); Ames (2001, S. 12–15)",
    ],
    ["apa", { postnote: "chapter 3" }, "(Zorn & van der Berg, 1999; Ames, 2001, chapter 3)"],
    ["chicago-authordate", { postnote: "iv" }, "(Zorn and van der Berg 1999; Ames 2001, p. iv)"],
    ["mla", NOTES, "(see Zorn and van der Berg; Ames 12–15)"],
    ["numeric", { form: "textual" }, "Zorn and van der Berg, Ames [1, 2]"],
    ["ieee", NOTES, "[see 1], [2, pp. 12–15]"],
    ["nature", {}, "¹,²"],
    ["alphabetic", {}, "[1; 2]"],
    ["chicago-notes", { note: 10 }, "¹⁰"],
  ])("%s with %j", (family, options, expected) => {
    expect(formatCitation(items, citationFamily(family), options).replaceAll("\u00a0", " ")).toBe(
      expected,
    );
  });

  it("compresses runs of numbers and shows what it doesn't know by its key", () => {
    const numbers = ["5", "3", "1", "2", "2"].map((label) => ({ key: label, label }));
    expect(formatCitation(numbers, citationFamily("numeric"))).toBe("[1–3, 5]");
    expect(formatCitation([{ key: "lost" }], citationFamily("apa"))).toBe("(lost, n.d.)");
  });

  it.each(["natbib-numeric", "numeric", "ams", "acm", "alphabetic"])(
    "match the PDF of a %s build",
    async (citations) => {
      const keys = ["zorn1999", "ames2001b", "ames2001"];
      const body = keys.map((key) => `At \\cite{${key}}.`).join(" ");
      const { text } = applyPreset(`\\begin{document}\n${body}\n\\end{document}\n`, {
        preset: PRESETS[0],
        options: { citations },
        bibFiles: ["refs.bib"],
      });
      const build = await compileTex({ "main.tex": text, "refs.bib": refs }, { resolve: true });
      const marks = new Map([
        ...readBibcites(build.aux),
        ...readBblLabels(build.outputs["main.bbl"], build.aux),
      ]);
      const family = documentFamily(text);
      const labels = citationLabels(family, listedKeys([text], bibliography), bibliography, marks);
      const shown = keys.map(
        (key) => `At ${formatCitation([{ key, label: labels.get(key) }], family)}.`,
      );
      expect(build.text).toContain(shown.join(" "));
      // Without a build, the numbers come from the order of citation or of the names, as TeX's do.
      if (family.kind === "numeric")
        expect(citationLabels(family, keys, bibliography)).toEqual(labels);
    },
  );
});

describe("author-year citations, command by command", () => {
  // natbib's \cite is its \citet, and its \citep once it has a note; biblatex's has no brackets.
  const USES: [command: string, keys: string[], postnote?: string][] = [
    ["cite", ["moon"]],
    ["cite", ["moon", "waves"]],
    ["cite", ["waves"], "chapter 3"],
    ["citep", ["moon"]],
    ["citet", ["waves"], "chapter 3"],
    ["citealt", ["moon", "waves"]],
    ["citealp", ["moon"], "chapter 3"],
    ["citeauthor", ["moon", "waves"]],
    ["citeyear", ["waves"]],
    ["parencite", ["waves"]],
    ["textcite", ["moon"]],
    ["autocite", ["waves"]],
  ];
  const bib = tex`@article{moon, title={Tides}, journal={Sea}, author={Moon, Ada}, year={2020}}
@book{waves, title={Waves}, publisher={Press}, author={Sun, Bo and Star, Cy}, year={2019}}`;
  const entries = readBibEntries(bib);

  it.each(["natbib-authoryear", "authoryear"])(
    "match the PDF of a %s build",
    async (citations) => {
      const written = USES.map(
        ([command, keys, postnote]) =>
          `\\${command}${postnote ? `[${postnote}]` : ""}{${keys.join(",")}}`,
      );
      const body = written.map((use, index) => `Use ${index}: ${use}.`).join("\n");
      const { text } = applyPreset(`\\begin{document}\n${body}\n\\end{document}\n`, {
        preset: PRESETS[0],
        options: { citations },
        bibFiles: ["refs.bib"],
      });
      const build = await compileTex({ "main.tex": text, "refs.bib": bib }, { resolve: true });
      expect(build.errors).toEqual([]);
      const family = documentFamily(text);
      const commands = citeCommands(text);
      expect(commands).toBe(citations === "authoryear" ? "biblatex" : "natbib");
      const shown = USES.map(([command, keys, postnote], index) => {
        const items = keys.map((key) => ({ key, entry: entries.get(key) }));
        const form = citationForm(command, family.kind, commands, !!postnote);
        return `Use ${index}: ${formatCitation(items, family, { form, postnote })}.`;
      });
      expect(build.text).toContain(shown.join(" "));
    },
    TEX_TIMEOUT,
  );
});

describe("references", () => {
  it.each([
    [
      "authoryear",
      "Zorn, Mara and Jan van der Berg (1999). Sand in motion. _Coastal Letters_ 12, pp. 3–19.",
    ],
    ["apa", "Zorn, M., & van der Berg, J. (1999). Sand in motion. _Coastal Letters_, _12_, 3–19."],
    [
      "chicago-authordate",
      "Zorn, Mara, and Jan van der Berg. 1999. “Sand in motion.” _Coastal Letters_ 12: 3–19.",
    ],
    [
      "harvard",
      "Zorn, M. and van der Berg, J. (1999) ‘Sand in motion’, _Coastal Letters_, 12, pp. 3–19.",
    ],
    [
      "numeric",
      "Mara Zorn and Jan van der Berg. Sand in motion. _Coastal Letters_, 12:3–19, 1999.",
    ],
    [
      "ieee",
      "M. Zorn and J. van der Berg, “Sand in motion,” _Coastal Letters_, vol. 12, pp. 3–19, 1999.",
    ],
    ["vancouver", "Zorn M, van der Berg J. Sand in motion. Coastal Letters. 1999;12:3–19."],
    ["nature", "Zorn, M. & van der Berg, J. Sand in motion. _Coastal Letters_ 12, 3–19 (1999)."],
    ["ams", "Mara Zorn and Jan van der Berg, _Sand in motion_, Coastal Letters 12 (1999), 3–19."],
    [
      "acm",
      "Mara Zorn and Jan van der Berg. 1999. Sand in motion. _Coastal Letters_ 12 (1999), 3–19.",
    ],
    [
      "chicago-notes",
      "Zorn, Mara, and Jan van der Berg. “Sand in motion.” _Coastal Letters_ 12 (1999): 3–19.",
    ],
    [
      "mla",
      "Zorn, Mara, and Jan van der Berg. “Sand in motion.” _Coastal Letters_, vol. 12, 1999, pp. 3–19.",
    ],
    [
      "alphabetic",
      "Mara Zorn and Jan van der Berg. “Sand in motion”. In: _Coastal Letters_ 12 (1999), pp. 3–19.",
    ],
  ])("an article in %s", (family, expected) => {
    expect(marked(formatReference(entry("zorn1999"), citationFamily(family)))).toBe(expected);
  });

  it.each<[string, string, Partial<BibEntry>, string]>([
    [
      "ieee",
      "ames2001b",
      {},
      "D. E. Ames, “Why bars wander?” in _Proceedings on Shores_, 2001, pp. 7–9.",
    ],
    [
      "apa",
      "ames2001b",
      { year: "" },
      "Ames, D. E. (n.d.). Why bars wander? In _Proceedings on Shores_ (pp. 7–9).",
    ],
    [
      "vancouver",
      "ames2001b",
      {},
      "Ames DE. Why bars wander? In: Proceedings on Shores; 2001. p. 7–9.",
    ],
    ["harvard", "ames2001", {}, "Ames, D.E. (2001) _Reading the Tide_. Harbour Press."],
    ["numeric", "ames2001", { authors: [], publisher: "" }, "_Reading the Tide_. 2001."],
    ["mla", "ames2001", { authors: [], title: "", publisher: "", year: "" }, "ames2001"],
  ])("%s prints %s with %j", (family, key, changes, expected) => {
    expect(marked(formatReference({ ...entry(key), ...changes }, citationFamily(family)))).toBe(
      expected,
    );
  });

  it("lists longer runs of authors", () => {
    const authors = ["Jean-Luc van Dam", "{World Health Organization}", "Oz, A.B."];
    expect(authorList(authors, "apa")).toBe(
      "van Dam, J.-L., World Health Organization, & Oz, A. B.",
    );
    expect(authorList(authors, "mla")).toBe("van Dam, Jean-Luc, et al");
    expect(authorList(["Oz, Al", "others"])).toBe("Al Oz et al.");
  });

  it("orders and marks the list, by the last build when that knows every key", () => {
    const root = tex`\cite{zorn1999,lost} % \cite{ames2001b}
      \citet[p][q]{ames2001} \bibliography{a, b.bib}`;
    const list = (family: string, text: string, marks?: Map<string, { number: string }>) => {
      const keys = listedKeys([text], bibliography);
      return referenceList({
        family: citationFamily(family),
        root,
        keys,
        bibliography,
        bibFiles: [],
        marks,
      });
    };
    const lines = (...args: Parameters<typeof list>) =>
      list(...args).entries.map((it) => it.marker + it.key);
    const marks = new Map([["ames2001", { number: "4" }]]);
    expect(list("apa", root)).toMatchObject({
      style: "authoryear",
      styleName: "APA 7th",
      files: ["a.bib", "b.bib"],
    });
    expect(lines("nature", root, marks)).toEqual(["1.zorn1999", "2.ames2001"]);
    expect(lines("ieee", root, marks.set("zorn1999", { number: "10" }))).toEqual([
      "[4]ames2001",
      "[10]zorn1999",
    ]);
    expect(lines("alphabetic", "\\nocite{*}")).toEqual([
      "[Ame01a]ames2001",
      "[Ame01b]ames2001b",
      "[ZV99]zorn1999",
    ]);
  });

  it("gives a sample", () => {
    expect(familySample(citationFamily("alphabetic")).text).toBe(
      "Good typesetting takes care [Ved84].",
    );
    const { text, note } = familySample(citationFamily("chicago-notes"));
    expect(text + marked(note ?? [])).toBe(
      "Good typesetting takes care.¹Ziduzi Z. Vedir, _The TeXbook_ (Addison-Wesley, 1984).",
    );
  });
});

it("counts the footnotes before a position", () => {
  const text = "\\cite{a}\\begin{document}\\footnote{b} % \\cite{c}\n\\citeyear{d}\\autocite*{e}";
  expect([text.indexOf("\\autocite"), text.length].map(noteNumbers(text))).toEqual([2, 3]);
});

it.each([
  [tex`\usepackage[english,ngerman]{babel}`, true],
  [tex`\documentclass[ngerman]{a}\usepackage[british,shorthands=off]{babel}`, false],
  [tex`\usepackage[main=\lang]{babel}`, true],
  [tex`\setmainlanguage[variant=swiss]{german}`, true],
  [tex`\usepackage[german]{varioref}`, false],
])("tells whether %s is German", (text, german) => {
  expect(isGermanDocument(text, new Map([["lang", { body: "NGerman", arity: 0 }]]))).toBe(german);
});
