// Text that looks like LaTeX and BibTeX to a reader: real constructs, nested, often left open.

import type { Random } from "./random";

const ENVIRONMENTS = [
  "document",
  "figure",
  "figure*",
  "table",
  "table*",
  "tabular",
  "tabular*",
  "tabularx",
  "longtable",
  "equation",
  "equation*",
  "align",
  "align*",
  "gather",
  "multline",
  "split",
  "cases",
  "pmatrix",
  "array",
  "itemize",
  "enumerate",
  "description",
  "verbatim",
  "Verbatim",
  "lstlisting",
  "minted",
  "comment",
  "theorem",
  "lemma",
  "proof",
  "definition",
  "abstract",
  "center",
  "multicols",
  "multicols*",
  "tikzpicture",
  "thebibliography",
  "quote",
  "subfigure",
  "minipage",
  "mermaid",
  "filecontents",
  "frame",
  "otherlanguage",
  "displaymath",
  "math",
];

const COMMANDS = [
  "section",
  "section*",
  "subsection",
  "chapter",
  "part",
  "paragraph",
  "label",
  "ref",
  "eqref",
  "autoref",
  "cref",
  "cite",
  "citep",
  "citet",
  "textcite",
  "parencite",
  "footnote",
  "footnotemark",
  "footnotetext",
  "caption",
  "caption*",
  "emph",
  "textbf",
  "textit",
  "texttt",
  "underline",
  "sout",
  "input",
  "include",
  "subfile",
  "includegraphics",
  "graphicspath",
  "lstinputlisting",
  "inputminted",
  "usepackage",
  "RequirePackage",
  "documentclass",
  "title",
  "author",
  "date",
  "maketitle",
  "thanks",
  "and",
  "item",
  "hline",
  "toprule",
  "midrule",
  "bottomrule",
  "cmidrule",
  "cline",
  "multicolumn",
  "multirow",
  "frac",
  "sqrt",
  "left",
  "right",
  "text",
  "mathrm",
  "mathbb",
  "operatorname",
  "tag",
  "nonumber",
  "notag",
  "intertext",
  "added",
  "deleted",
  "replaced",
  "comment",
  "highlight",
  "acro",
  "ac",
  "acp",
  "Ac",
  "newacronym",
  "SI",
  "si",
  "href",
  "url",
  "lstinline",
  "bibliography",
  "bibliographystyle",
  "addbibresource",
  "printbibliography",
  "bibitem",
  "bibcite",
  "newlabel",
  "tableofcontents",
  "appendix",
  "centering",
  "hfill",
  "vspace",
  "newpage",
  "par",
  "relax",
  "expandafter",
  "csname",
  "endcsname",
  "makeatletter",
  "makeatother",
  "enquote",
  "node",
  "draw",
  "lstset",
  "setlength",
  "setcounter",
  "addtocounter",
  "newcounter",
  "theorembodyfont",
  "newtheorem",
  "theoremstyle",
  "abstract",
  "keywords",
  "affiliation",
  "email",
  "IEEEauthorblockN",
  "large",
  "small",
  "bf",
  "it",
  "selectlanguage",
  "foreignlanguage",
  "DeclareMathOperator",
  "ensuremath",
  "verb",
];

const DEFINERS = ["newcommand", "renewcommand", "providecommand", "newcommand*", "def", "gdef"];
const CONDITIONALS = [
  "ifx",
  "ifnum",
  "ifdim",
  "ifcase",
  "iftrue",
  "iffalse",
  "ifdefined",
  "ifdraft",
];

const WORDS = [
  "a",
  "the",
  "x",
  "key",
  "sec:intro",
  "fig:a",
  "eq:1",
  "tab:b",
  "a/b",
  "figures/plot.pdf",
  "../up",
  "chapters/one",
  "main",
  "naïve",
  "Ünïcode",
  "数学",
  "𝔸𝔹",
  "😀",
  "width=0.5\\linewidth",
  "id=A",
  "h!",
  "2cm",
  "l|c|r",
  "p{3cm}",
  "X",
  "1e3",
  "-1",
  "0",
  "12pt,a4paper",
  "article",
  "Knuth, Donald",
  "and",
  "n.d.",
  "\u00a0",
  "\u200b",
  "\u2028",
];

const MATH = [
  "x^2",
  "a_{i}",
  "\\frac{a}{b}",
  "\\sqrt[3]{x}",
  "&",
  "\\\\",
  "=",
  "\\left(",
  "\\right)",
  "\\text{ if }",
  "\\label{eq:a}",
  "\\tag{1}",
  "\\begin{cases}",
  "\\end{cases}",
  "\\alpha",
  "\\mathbb{R}",
  "{",
  "}",
  "\\\\[2pt]",
  "\\nonumber",
  "\\intertext{so}",
];

const BIB_TYPES = [
  "article",
  "book",
  "misc",
  "inproceedings",
  "STRING",
  "string",
  "comment",
  "preamble",
  "online",
];
const BIB_FIELDS = [
  "title",
  "author",
  "year",
  "journal",
  "doi",
  "url",
  "note",
  "month",
  "pages",
  "editor",
  "crossref",
  "date",
];

const NOISE = [
  "{",
  "}",
  "[",
  "]",
  "(",
  ")",
  "\\",
  "$",
  "$$",
  "%",
  "&",
  "#",
  "#1",
  "^",
  "_",
  "~",
  "@",
  ",",
  "=",
  '"',
  "'",
  "`",
  "<",
  ">",
  "|",
  "!",
  "*",
  "\\\\",
  "\\{",
  "\\}",
  "\\%",
  "\\$",
  "\\&",
  "\\@",
  "\n",
  "\r\n",
  "\r",
  "\t",
  " ",
  "\u0000",
  "\ud835",
  "\udd38",
  "\ufeff",
  "%% Orvu preset ",
  "%% BEGIN ORVU PREAMBLE ",
  "%% END ORVU PREAMBLE",
  "%% BEGIN ORVU TITLE 0",
  "%% END ORVU TITLE",
  "\\begin{",
  "\\end{",
  "\\end{document}",
  "\\begin{document}",
  "\\item",
  "\\else",
  "\\fi",
  "\\or",
  "^^M",
  "^^5c",
  "\\catcode`\\@=11 ",
  "\\verb",
  "\\iffalse",
  "\\endinput",
];

/** Builds one text piece by piece; `budget` bounds its length, `depth` its nesting. */
export class LatexLike {
  #parts: string[] = [];
  #length = 0;

  constructor(
    private readonly random: Random,
    private readonly budget: number,
  ) {}

  text(): string {
    while (this.#length < this.budget) this.#piece(0);
    return this.#parts.join("").slice(0, this.budget);
  }

  /** A short piece of its own, say for a typed value. */
  static fragment(random: Random, budget = random.between(0, 40)): string {
    return new LatexLike(random, budget).text();
  }

  #put(text: string): void {
    this.#parts.push(text);
    this.#length += text.length;
  }

  #room(): boolean {
    return this.#length < this.budget;
  }

  #word(): string {
    return this.random.chance(0.8) ? this.random.pick(WORDS) : this.random.pick(NOISE);
  }

  #space(): void {
    this.#put(this.random.pick([" ", " ", "\n", "\n\n", "\r\n", "\t", "  \n"]));
  }

  #piece(depth: number): void {
    const random = this.random;
    if (depth > 6 || !this.#room()) return;
    switch (random.below(16)) {
      case 0:
      case 1:
        this.#put(this.#word());
        this.#space();
        return;
      case 2:
      case 3:
        return this.#command(depth);
      case 4:
      case 5:
        return this.#environment(depth);
      case 6:
        return this.#math(depth);
      case 7:
        this.#put(`%${random.chance(0.5) ? this.#word() : ""}${random.chance(0.7) ? "\n" : ""}`);
        return;
      case 8:
        return this.#verbatim();
      case 9:
        return this.#conditional(depth);
      case 10:
        return this.#definition(depth);
      case 11:
        return this.#table(depth);
      case 12:
        return this.#bibEntry();
      case 13:
        this.#put(random.pick(NOISE));
        return;
      case 14:
        return this.#heading(depth);
      default:
        return this.#list(depth);
    }
  }

  #body(depth: number, pieces = this.random.between(0, 4)): void {
    for (let index = 0; index < pieces && this.#room(); index++) this.#piece(depth + 1);
  }

  #group(depth: number, open: string, close: string): void {
    this.#put(open);
    this.#body(depth);
    // Half-typed text leaves groups open.
    if (this.random.chance(0.9)) this.#put(close);
  }

  #command(depth: number): void {
    const random = this.random;
    this.#put(`\\${random.chance(0.9) ? random.pick(COMMANDS) : this.#word()}`);
    for (let count = random.below(4); count > 0; count--) {
      if (random.chance(0.3)) this.#group(depth, "[", "]");
      else if (random.chance(0.6)) this.#group(depth, "{", "}");
      else this.#put(`{${this.#word()}}`);
    }
    if (random.chance(0.3)) this.#space();
  }

  #environment(depth: number): void {
    const random = this.random;
    const name = random.pick(ENVIRONMENTS);
    this.#put(`\\begin{${name}}`);
    if (random.chance(0.3)) this.#put(`[${this.#word()}]`);
    if (random.chance(0.3)) this.#put(`{${this.#word()}}`);
    if (random.chance(0.7)) this.#put("\n");
    this.#body(depth);
    if (random.chance(0.1)) return;
    if (random.chance(0.7)) this.#put("\n");
    this.#put(`\\end{${random.chance(0.9) ? name : random.pick(ENVIRONMENTS)}}`);
    if (random.chance(0.8)) this.#put("\n");
  }

  #math(depth: number): void {
    const random = this.random;
    const [open, close] = random.pick([
      ["$", "$"],
      ["$$", "$$"],
      ["\\(", "\\)"],
      ["\\[", "\\]"],
      ["\\begin{equation}\n", "\n\\end{equation}"],
      ["\\begin{align*}\n", "\n\\end{align*}"],
    ]);
    this.#put(open);
    for (let count = random.between(0, 6); count > 0; count--) {
      if (random.chance(0.15)) this.#piece(depth + 1);
      else this.#put(random.pick(MATH));
    }
    if (random.chance(0.85)) this.#put(close);
  }

  #verbatim(): void {
    const random = this.random;
    const inside = `${this.#word()}${random.pick(["\\end{", "}", "{", "%", "$", "|", "\\fi"])}${this.#word()}`;
    switch (random.below(4)) {
      case 0: {
        const delimiter = random.pick(["|", "+", "!", "{", "\n"]);
        this.#put(
          `\\verb${random.chance(0.2) ? "*" : ""}${delimiter}${inside}${random.chance(0.8) ? (delimiter === "{" ? "}" : delimiter) : ""}`,
        );
        return;
      }
      case 1:
        this.#put(`\\lstinline{${inside}}`);
        return;
      default: {
        const name = random.pick(["verbatim", "lstlisting", "minted", "comment", "Verbatim"]);
        const option = name === "minted" ? "{python}" : random.chance(0.4) ? "[language=C]" : "";
        this.#put(`\\begin{${name}}${option}\n${inside}\n`);
        if (random.chance(0.85)) this.#put(`\\end{${name}}\n`);
      }
    }
  }

  #conditional(depth: number): void {
    const random = this.random;
    const name = random.pick(CONDITIONALS);
    if (random.chance(0.2)) this.#put(`\\newif\\${name}\n`);
    const test =
      name === "ifx"
        ? "\\a\\b"
        : name === "ifnum"
          ? `${random.below(3)}<${random.below(3)}`
          : name === "ifcase"
            ? `${random.below(3)}`
            : "";
    this.#put(`\\${name}${test} `);
    this.#body(depth, random.between(0, 2));
    for (let branch = random.below(3); branch > 0; branch--) {
      this.#put(name === "ifcase" && random.chance(0.7) ? "\\or " : "\\else ");
      this.#body(depth, random.between(0, 2));
    }
    if (random.chance(0.85)) this.#put("\\fi");
    this.#space();
  }

  #definition(depth: number): void {
    const random = this.random;
    const definer = random.pick(DEFINERS);
    const name = random.pick(["\\x", "\\y", "\\see", "\\R", "\\title", "\\mytitle", "\\a"]);
    const params = random.below(4);
    const body = () => {
      const parts: string[] = [];
      for (let count = random.between(0, 4); count > 0; count--) {
        parts.push(
          random.pick([
            `#${random.between(1, 9)}`,
            name,
            `${name}${name}`,
            this.#word(),
            "\\x\\y",
            "{",
            "}",
          ]),
        );
      }
      return parts.join("");
    };
    if (definer.endsWith("def")) {
      this.#put(`\\${definer}${name}${"#1#2#3".slice(0, params * 2)}{${body()}}`);
    } else {
      const count = params ? `[${params}]` : "";
      const optional = random.chance(0.3) ? `[${this.#word()}]` : "";
      this.#put(`\\${definer}{${name}}${count}${optional}{${body()}}`);
    }
    if (random.chance(0.5)) this.#put(`${name}{${this.#word()}}{${this.#word()}}`);
    this.#space();
    void depth;
  }

  #table(depth: number): void {
    const random = this.random;
    const name = random.pick(["tabular", "tabular", "tabularx", "longtable", "tabular*"]);
    const width = name === "tabularx" || name === "tabular*" ? "{\\linewidth}" : "";
    const columns = random.between(0, 4);
    const spec = Array.from({ length: columns }, () =>
      random.pick(["l", "c", "r", "|", "p{2cm}", "X", "S", ">{\\bfseries}l", "@{}"]),
    ).join("");
    if (random.chance(0.3)) this.#put("\\begin{table}[h]\n\\centering\n");
    this.#put(`\\begin{${name}}${width}{${spec}}\n`);
    for (let row = random.between(0, 4); row > 0; row--) {
      if (random.chance(0.3))
        this.#put(
          `${random.pick(["\\hline", "\\toprule", "\\midrule", "\\cline{1-2}", "\\cmidrule(lr){1-2}", "% note"])}\n`,
        );
      for (let cell = 0; cell < columns + random.between(-1, 1); cell++) {
        if (cell > 0) this.#put(" & ");
        if (random.chance(0.15))
          this.#put(
            `\\multicolumn{${random.between(0, 3)}}{${random.pick(["c", "|l|", "p{1cm}"])}}{`,
          );
        else if (random.chance(0.1)) this.#put(`\\multirow{${random.between(1, 3)}}{*}{`);
        if (random.chance(0.6)) this.#put(this.#word());
        else this.#piece(depth + 1);
        // What a cell's text may end in: a control space, an escaped blank, a lone backslash.
        if (random.chance(0.2)) this.#put(random.pick(["\\ ", "\\\\ ", "\\", "\\~", "\\,"]));
        if (random.chance(0.15)) this.#put("}");
      }
      this.#put(
        random.pick([" \\\\\n", " \\\\ \\hline\n", "\\\\[2pt]\n", "\n", " \\tabularnewline\n"]),
      );
    }
    if (random.chance(0.3)) this.#put("\\caption{" + this.#word() + "}\n");
    if (random.chance(0.9)) this.#put(`\\end{${name}}\n`);
    if (random.chance(0.3)) this.#put("\\end{table}\n");
  }

  #bibEntry(): void {
    const random = this.random;
    const [open, close] = random.chance(0.8) ? ["{", "}"] : ["(", ")"];
    this.#put(
      `@${random.pick(BIB_TYPES)}${open}${random.chance(0.9) ? this.#word().replace(/\s/g, "") : ""},\n`,
    );
    for (let count = random.between(0, 5); count > 0; count--) {
      const value = random.pick([
        `{${this.#word()}}`,
        `"${this.#word()}"`,
        `${random.below(3000)}`,
        `{${this.#word()} {${this.#word()}}}`,
        `"a" # jan # {b}`,
        `{${this.#word()}`,
        `"${this.#word()}`,
        "",
      ]);
      this.#put(
        `  ${random.pick(BIB_FIELDS)} ${random.chance(0.9) ? "=" : ""} ${value}${random.chance(0.8) ? "," : ""}\n`,
      );
    }
    if (random.chance(0.85)) this.#put(`${close}\n`);
  }

  #heading(depth: number): void {
    const random = this.random;
    const level = random.pick([
      "part",
      "chapter",
      "section",
      "subsection",
      "subsubsection",
      "paragraph",
    ]);
    this.#put(
      `\\${level}${random.chance(0.2) ? "*" : ""}${random.chance(0.2) ? `[${this.#word()}]` : ""}{`,
    );
    this.#body(depth, random.between(0, 2));
    if (random.chance(0.9)) this.#put("}");
    if (random.chance(0.4)) this.#put(`\\label{${this.#word()}}`);
    this.#put(random.chance(0.3) ? "\n\\label{sec:a}\n" : "\n");
  }

  #list(depth: number): void {
    const random = this.random;
    const name = random.pick(["itemize", "enumerate", "description"]);
    this.#put(`\\begin{${name}}\n`);
    for (let count = random.between(0, 4); count > 0; count--) {
      this.#put(random.chance(0.3) ? `  \\item[${this.#word()}] ` : "  \\item ");
      this.#body(depth, random.between(0, 2));
      this.#put("\n");
    }
    if (random.chance(0.85)) this.#put(`\\end{${name}}\n`);
  }
}
