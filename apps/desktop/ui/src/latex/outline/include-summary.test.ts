import { describe, expect, it } from "vitest";
import { includeSummary, summaryWords } from "./include-summary";

describe("the words of an included file's card", () => {
  it.each([
    ["Take $x$ now", 3],
    ["Take \\(x + y\\) now", 3],
    ["In 2024 we", 3],
    ["e.g. this", 2],
    ["\\begin{equation}a b c\\end{equation} d", 4],
    ["As \\cite[p.~3]{knuth} and \\citep{lamport} show", 3],
    ["See Figure~\\ref{fig:a b} and \\eqref{eq:one}", 3],
    ["\\label{sec:intro} \\input{chapters/one} \\include{two} done", 1],
    ["\\includegraphics[width=3cm]{figures/a b.png} \\usepackage[utf8]{inputenc}", 0],
    ["\\textbf{Bold} and \\emph{this} -- \\& 100\\%", 4],
    ["Kept % a comment of four words\nhere", 2],
    ["Costs \\$5 and $a$", 4],
  ])("counts %j as %i", (text, words) => {
    expect(summaryWords(text)).toBe(words);
  });

  it("takes the title from the first heading and counts the highest headings", () => {
    const text = "\\section{The start}\nOne.\n\\subsection{A}\n\\section{More}\nTwo words.\n";
    expect(includeSummary(text)).toEqual({ title: "The start", sections: 2, words: 7 });
    expect(includeSummary("Just prose.")).toEqual({ title: null, sections: 0, words: 2 });
  });
});
