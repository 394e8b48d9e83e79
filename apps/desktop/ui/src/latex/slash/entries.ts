// The blocks that typing "/" at the start of a line offers, and how a query ranks them.

import type { Snippet } from "../completion-triggers";
import type { PreambleNeeds } from "../edit-result";
import { listingNeeds } from "../listings/setup";

export type SlashFocus = "body" | "figure" | "table" | "mermaid" | "code";

export interface SlashEntry extends PreambleNeeds {
  id: string;
  label: string;
  detail: string;
  keywords: string[];
  /** LaTeX with fields: `${}` is empty, `${Start}` holds "Start". */
  template: string;
  focus: SlashFocus;
  /** Offered only in documents of this class. */
  documentClass?: string;
}

/** A user's snippet as the settings keep it. */
export interface UserSnippet extends Snippet {
  id?: string;
  packages?: string[];
}

const environment = (name: string, option = "", body = "\t${}") =>
  `\\begin{${name}}${option}\n${body}\n\\end{${name}}`;

const TABLE_BODY = [
  "\t\\centering",
  "\t\\caption{}",
  "\t\\begin{tabular}{lll}",
  "\t\t\\toprule",
  "\t\t &  &  \\\\",
  "\t\t\\midrule",
  "\t\t &  &  \\\\",
  "\t\t &  &  \\\\",
  "\t\t\\bottomrule",
  "\t\\end{tabular}",
].join("\n");

const TIKZ_BODY = [
  "\t\\node[draw, rounded corners] (a) at (0,0) {${Start}};",
  "\t\\node[draw, rounded corners] (b) at (3,0) {End};",
  "\t\\draw[->] (a) -- (b);",
].join("\n");

/** The text of a new diagram source. */
export const NEW_DIAGRAM = [
  "flowchart LR",
  "  A[Question] --> B{Measured?}",
  "  B -->|yes| C[Analyse]",
  "  B -->|no| D[Collect data]",
  "  D --> B",
  "",
].join("\n");

const entry = (
  id: string,
  label: string,
  detail: string,
  keywords: string[],
  template: string,
  needs: PreambleNeeds = {},
  focus: SlashFocus = "body",
): SlashEntry => ({ id, label, detail, keywords, template, focus, ...needs });

export const BLOCK_ENTRIES: readonly SlashEntry[] = [
  entry(
    "section",
    "Heading",
    "A numbered section title",
    ["h1", "heading", "title", "sec", "section"],
    "\\section{${}}",
  ),
  entry(
    "subsection",
    "Subheading",
    "A section inside a section",
    ["h2", "heading", "sub", "subsection"],
    "\\subsection{${}}",
  ),
  entry(
    "equation",
    "Equation",
    "Math on its own line with a number",
    ["eq", "math", "display", "formula", "equation"],
    environment("equation"),
  ),
  entry(
    "align",
    "Aligned equations",
    "Several lines lined up at the equals sign",
    ["align", "eqs", "multiple", "math"],
    environment("align", "", "\t${} &= ${}"),
    { packages: ["amsmath"] },
  ),
  entry(
    "itemize",
    "Bulleted list",
    "A simple list with bullets",
    ["ul", "bullets", "list", "itemize"],
    environment("itemize", "", "\t\\item ${}"),
  ),
  entry(
    "enumerate",
    "Numbered list",
    "A list counted 1, 2, 3",
    ["ol", "numbers", "list", "enumerate"],
    environment("enumerate", "", "\t\\item ${}"),
  ),
  entry(
    "figure",
    "Figure",
    "An image with a caption",
    ["image", "picture", "graphic", "fig"],
    environment(
      "figure",
      "[htbp]",
      "\t\\centering\n\t\\includegraphics[width=0.8\\linewidth]{}\n\t\\caption{}",
    ),
    { packages: ["graphicx"] },
    "figure",
  ),
  entry(
    "table",
    "Table",
    "Rows and columns with a caption",
    ["tabular", "grid", "tab", "insert table"],
    environment("table", "[htbp]", TABLE_BODY),
    { packages: ["booktabs"] },
    "table",
  ),
  entry(
    "theorem",
    "Theorem",
    "A numbered statement in italics",
    ["thm", "claim"],
    environment("theorem"),
    { packages: ["amsthm"], theorems: { theorem: "Theorem" } },
  ),
  entry("lemma", "Lemma", "A smaller result that helps a proof", ["lem"], environment("lemma"), {
    packages: ["amsthm"],
    theorems: { lemma: "Lemma" },
  }),
  entry(
    "definition",
    "Definition",
    "A term and what it means",
    ["def", "defn"],
    environment("definition"),
    { packages: ["amsthm"], theorems: { definition: "Definition" } },
  ),
  entry(
    "proof",
    "Proof",
    "An argument that ends with a square",
    ["qed", "pf"],
    environment("proof"),
    { packages: ["amsthm"] },
  ),
  entry(
    "quote",
    "Quote",
    "Words set off from the text",
    ["blockquote", "citation"],
    environment("quote"),
  ),
  entry(
    "contents",
    "Table of contents",
    "Numbered list of every heading in the document",
    ["toc", "contents", "overview"],
    "\\tableofcontents${}",
  ),
  entry(
    "tikz",
    "Drawing",
    "A diagram drawn with TikZ, with a live preview",
    ["tikz", "diagram", "drawing", "graph", "nodes"],
    environment("tikzpicture", "", TIKZ_BODY),
    { packages: ["tikz"] },
  ),
  entry(
    "mermaid",
    "Flowchart",
    "A Mermaid diagram such as a flowchart",
    ["mermaid", "flowchart", "sequence", "chart", "diagram"],
    environment(
      "figure",
      "[htbp]",
      "\t\\centering\n\t\\includegraphics[width=0.8\\linewidth]{diagrams/diagram.pdf}\n\t\\caption{${}}",
    ),
    { packages: ["graphicx"] },
    "mermaid",
  ),
  entry(
    "listing",
    "Code",
    "Program code with syntax highlighting",
    ["code", "verbatim", "source", "program", "listing", "snippet"],
    environment("lstlisting", "[language=Python]", "${}"),
    listingNeeds("Python"),
    "code",
  ),
  entry(
    "algorithm",
    "Algorithm",
    "Numbered pseudocode with a caption",
    ["algorithm", "pseudocode", "algorithmic", "procedure", "steps"],
    environment(
      "algorithm",
      "[htbp]",
      "\t\\caption{${}}\n\t\\begin{algorithmic}[1]\n\t\t\\State ${}\n\t\\end{algorithmic}",
    ),
    { packages: ["algorithm", "algpseudocode"] },
  ),
  entry(
    "columns",
    "Columns",
    "Text set in two or more columns",
    ["columns", "multicols", "multicol", "two columns", "newspaper"],
    environment("multicols", "{2}"),
    { packages: ["multicol"] },
  ),
  entry(
    "pagebreak",
    "Page break",
    "Start a new page here",
    ["newpage", "break", "page"],
    "\\newpage${}",
  ),
];

/** The block entries, then the user's snippets that don't stand for one of them. */
export function slashEntries(snippets: readonly UserSnippet[]): SlashEntry[] {
  const ids = new Set(BLOCK_ENTRIES.map(({ id }) => id));
  const labels = new Set(BLOCK_ENTRIES.map(({ label }) => label.toLowerCase()));
  const own = snippets
    .filter(
      (snippet) => !(snippet.id && ids.has(snippet.id)) && !labels.has(snippet.label.toLowerCase()),
    )
    .map((snippet) => ({
      ...entry(
        `snippet:${snippet.id ?? snippet.trigger}`,
        snippet.label,
        snippet.detail ?? snippet.trigger,
        [snippet.trigger],
        // The menu opens in text, where math builds only inside a display.
        snippet.math ? inDisplay(snippet.body) : snippet.body,
        { packages: snippet.packages ?? [] },
      ),
      ...(snippet.documentClass ? { documentClass: snippet.documentClass } : {}),
    }));
  return [...BLOCK_ENTRIES, ...own];
}

/** A math template as a displayed formula of its own. */
export function inDisplay(body: string): string {
  return `\\[\n\t${body.replaceAll("\n", "\n\t")}\n\\]`;
}

/** Whether the entry builds in a document of the class `documentClass`. */
export function fitsClass(entry: { documentClass?: string }, documentClass: string | null) {
  return entry.documentClass === undefined || entry.documentClass === documentClass;
}

export const isSnippetEntry = ({ id }: SlashEntry) => id.startsWith("snippet:");

/** How many places the query's characters skip in `within`; null when they are not all there. */
function gaps(query: string, within: string): number | null {
  let at = -1;
  let skipped = 0;
  for (const char of query) {
    const next = within.indexOf(char, at + 1);
    if (next < 0) return null;
    if (at >= 0 && next !== at + 1) skipped++;
    at = next;
  }
  return skipped;
}

function score(query: string, { label, keywords }: SlashEntry): number | null {
  const name = label.toLowerCase();
  const words = keywords.map((word) => word.toLowerCase());
  if (name.startsWith(query)) return 100;
  if (words.includes(query)) return 95;
  if (name.split(/[\s,()-]+/).some((word) => word.startsWith(query))) return 80;
  if (words.some((word) => word.startsWith(query))) return 70;
  const inLabel = gaps(query, name);
  if (inLabel !== null) return 50 - 5 * inLabel;
  const inKeywords = words.map((word) => gaps(query, word)).filter((gap) => gap !== null);
  return inKeywords.length ? 30 - 5 * Math.min(...inKeywords) : null;
}

/** The entries that match the query, best first; ties keep the table's order. */
export function rankEntries(entries: readonly SlashEntry[], typed: string): SlashEntry[] {
  const query = typed.trim().toLowerCase();
  if (!query) return [...entries];
  return entries
    .flatMap((item, index) => {
      const value = score(query, item);
      return value === null ? [] : [{ item, index, value }];
    })
    .sort((a, b) => b.value - a.value || a.index - b.index)
    .map(({ item }) => item);
}

const OPENING = /^[ \t]*(?:\\item(?:\[[^\]\n]*\])?[ \t]+)?\/([^\n/\\{}$%]{0,40})$/;

/** The query of a line that reads up to the cursor as "/query" at its start; null otherwise. */
export function slashQuery(lineBefore: string): string | null {
  return OPENING.exec(lineBefore)?.[1] ?? null;
}

/**
 * The template as it goes in between `before`, the line's text in front of the slash, and
 * `after`, the rest of the line: a block stands on lines of its own.
 */
export function placedTemplate(template: string, before: string, after = ""): string {
  const placed = before.trim()
    ? `\n${template
        .split("\n")
        .map((line) => `\t${line}`)
        .join("\n")}`
    : template;
  return after.trim() ? `${placed}\n` : placed;
}
