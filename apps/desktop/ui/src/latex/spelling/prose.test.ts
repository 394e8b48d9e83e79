import { expect, it } from "vitest";
import { rescanProse, scanProse, type TextEdit } from "./prose";

const words = (body: string) => scanProse(body).words.map(({ word }) => word);

it.each([
  ["prose only", "We recieve it.", ["We", "recieve", "it"]],
  ["math", "a $recieve$ b \\(recieve\\) c \\[recieve\\] $$recieve$$", []],
  [
    "environments",
    "\\begin{equation*}recieve\\end{equation*}\\begin{tabular}{ll}recieve\\end{tabular}",
    [],
  ],
  ["comments", "ok % recieve\nnext", ["ok", "next"]],
  [
    "skipped arguments",
    "\\cite[p.~3]{recieve} \\texttt{recieve} \\label{recieve} \\verb|recieve|",
    [],
  ],
  ["the link text only", "\\href{http://recieve.org}{recieve}", ["recieve"]],
  ["glued to code", "file2 a_b x/y at@ main.tex word\\_x", []],
  ["after an ellipsis", "so...recieve", ["so", "recieve"]],
  ["names in a centre", "\\begin{center}Alice wrote recieve\\end{center}", ["wrote", "recieve"]],
  ["capitals inside", "NASA iPhone McDonald ok", ["ok"]],
  ["optional arguments", "\\section[recieve]{Title} \\item[recieve] here", ["Title", "here"]],
  ["the apostrophes", "the cat’s toys'", ["the", "cat’s", "toys"]],
  [
    "bibliography authors",
    "\\begin{thebibliography}{9}\\bibitem{k} Smithe Jonse \\newblock A recieve\\end{thebibliography}",
    ["recieve"],
  ],
])("%s", (_, body, expected) => {
  expect(words(`\\documentclass{article}\\usepackage{recieve}\\begin{document}${body}`)).toEqual(
    expected,
  );
});

it("checks the whole text when there is no body, leaving out package commands", () => {
  expect(words("\\usepackage[british]{babel} recieve")).toEqual(["recieve"]);
});

/** Long enough for many checkpoints, with every kind of stretch that the scanner skips. */
const SECTION = String.raw`\section{Tides}\label{sec:N}
The shelf sea answers the \emph{ocean tide} with an amplitude $a = F / k$, % a comment
as Section~\ref{sec:N} and \cite[p.~3]{munk} show, with \textbf{care}.
\begin{equation}
  \eta(t) = a \cos(\omega t)
\end{equation}
\begin{verbatim}
raw verbatim wordz
\end{verbatim}
\begin{center}Alice wrote recieve\end{center}

`;
const BODY = Array.from({ length: 40 }, (_, index) => SECTION.replaceAll("N", `${index}`)).join("");
const DOCUMENT = `\\documentclass{article}\n\\begin{document}\n${BODY}\\end{document}\n`;

function edited(text: string, at: number, removed: number, inserted: string) {
  const edit: TextEdit = { from: at, toBefore: at + removed, toAfter: at + inserted.length };
  return { text: text.slice(0, at) + inserted + text.slice(at + removed), edit };
}

it.each([
  ["a word typed in prose", 0.5, 0, "recieved "],
  ["a word deleted", 0.5, 6, ""],
  ["a dollar that opens math up to the next one", 0.4, 0, "$"],
  ["a verbatim environment begun", 0.3, 0, "\\begin{verbatim}"],
  ["a centre ended early", 0.6, 0, "\\end{center}"],
  ["a comment sign", 0.7, 0, "%"],
  ["a bibliography begun", 0.8, 0, "\\begin{thebibliography}{9}\\bibitem{k} "],
  ["text at the very end", 1, 0, " tail words"],
  ["a change just after the start of the body", 0, 0, "Opening words "],
  ["the start of the body removed", -1, 16, ""],
])("scans again near the edit what a whole scan finds: %s", (_name, where, removed, inserted) => {
  const body = DOCUMENT.indexOf("\\begin{document}");
  const at =
    where === -1 ? body : where === 0 ? body + 17 : Math.floor(DOCUMENT.length * Number(where));
  const next = edited(DOCUMENT, Math.min(at, DOCUMENT.length), removed, inserted);
  const again = rescanProse(scanProse(DOCUMENT), next.text, next.edit);
  expect(again.words).toEqual(scanProse(next.text).words);
});

it("keeps its checkpoints right through a run of edits", () => {
  let text = DOCUMENT;
  let scan = scanProse(text);
  for (let step = 0; step < 30; step++) {
    const at = Math.floor((((step * 7919) % 1000) / 1000) * text.length);
    const inserted = ["wrods ", "$x$ ", "\\emph{a} ", "%\n", "", "\\end{center}"][step % 6];
    const next = edited(text, at, step % 4 === 3 ? 5 : 0, inserted);
    scan = rescanProse(scan, next.text, next.edit);
    text = next.text;
    expect(scan.words).toEqual(scanProse(text).words);
  }
});
