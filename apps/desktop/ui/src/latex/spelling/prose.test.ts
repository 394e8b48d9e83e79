import { expect, it } from "vitest";
import { proseWords } from "./prose";

const words = (body: string) => proseWords(body).map(({ word }) => word);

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
