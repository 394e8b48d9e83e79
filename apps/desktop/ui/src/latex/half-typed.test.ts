import paper from "@test/papers/field-notes.tex?raw";
import refs from "@test/papers/refs.bib?raw";
import { TEXT_READERS } from "@test/text-readers";
import { expect, it } from "vitest";
import { mergeDefinitions, readDefinitions } from "./readers/definitions";
import { parseLatex } from "./syntax/parser";
import { walkText } from "./visual/walk";

const PACKAGE_COMMANDS = String.raw`\newcommand{\see}[2][]{\cite[#1]{#2}}\see[a]{k} \acro{a}[A]{b}\Acp{a}
\SI{1e3}{\frac{\metre}{\second\tothe{2}}} \enquote{\href{a%b}{\"a}} \replaced[id=A]{\added{a}}{b}
{\large a\\[1em] \input{a/x}\footnotemark[1]}\ifnum 1<2 \def\a#1{\verb|#1|}\fi \bibcite{k}{{1}{2}{{A}}}`;

/** Tables whose cells end in a control space, a lone backslash or an open group, merged and nested. */
const TABLES = String.raw`\begin{tabular}{ll}
Dr.\ Who & Doctor \\ \hline
Smith & Prof.\ \\
\multicolumn{2}{c}{\textbf{a\ }} \\
\multirow{2}{*}{x} & \(y\) \cellcolor{red} \\[2pt]
 & z\ \\
\end{tabular}
\begin{longtable}{|p{2cm}|>{\centering}X|}
\caption{A \label{t}} \\ \toprule a & b\endhead
\cmidrule(lr){1-2} c\\ & \begin{tabular}{c} n1 \\ n2\ \end{tabular} \\
\verb|&| \\
\end{longtable}`;

function* prefixes(): Generator<string> {
  for (const text of [paper, refs, PACKAGE_COMMANDS, TABLES]) {
    for (let length = 0; length <= text.length; length++) yield text.slice(0, length);
  }
}

it.each(Object.keys(TEXT_READERS))("the %s reader takes every prefix of a paper", (name) => {
  expect(() => Array.from(prefixes(), TEXT_READERS[name])).not.toThrow();
});

it("the visual items of every prefix lie in the text and never cross", () => {
  for (const text of prefixes()) {
    const definitions = mergeDefinitions([readDefinitions({ path: "", text })]);
    const open = [text.length];
    for (const { kind, from, to } of walkText(text, { definitions })) {
      if (kind === "style") continue;
      while (open.length > 1 && open[open.length - 1] <= from) open.pop();
      if (from > to || to > open[open.length - 1])
        expect.fail(`A ${kind} item crosses in: ${text}`);
      open.push(to);
    }
  }
});

it("walks every prefix over the parser's records as over the editor's syntax tree", () => {
  for (const text of prefixes()) {
    const definitions = mergeDefinitions([readDefinitions({ path: "", text })]);
    const tree = parseLatex(text);
    expect(walkText(text, { definitions }), text).toEqual(walkText(text, { definitions, tree }));
  }
});
