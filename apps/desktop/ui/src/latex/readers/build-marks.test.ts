import { compileTex } from "@test/tex";
import { expect, it } from "vitest";
import { readAuxInputs, readBblLabels, readBibcites, readLabels } from "./build-marks";

const BIB = String.raw`
@book{late, author = {Zora Vedir}, title = {Second}, year = 1984, publisher = {P}}
@book{early, author = {Zora Vedir}, title = {First}, year = 1984, publisher = {P}}
@book{many, author = {A. Knuth and B. Bell and C. Cole and D. Dorn and E. Eden}, title = {T}, year = 1990, publisher = {P}}`;

function build(preamble: string, body: string, bibliography: string) {
  const main = `\\documentclass{article}${preamble}\\begin{document}\\include{part}${bibliography}\\end{document}`;
  return compileTex({ "main.tex": main, "part.tex": body, "refs.bib": BIB }, { resolve: true });
}

it.concurrent("reads the labels and marks that a natbib build prints", async () => {
  const { aux, outputs, text } = await build(
    String.raw`\usepackage{natbib,amsmath,hyperref,cleveref}`,
    String.raw`\section{A}\subsection{B {\em c}}\label{sec:b}\begin{equation}x\tag{T1}\label{eq}\end{equation}
      See \ref{sec:b} and \ref{eq}: \citet{late}, \citet{many}, \citet{early}.`,
    String.raw`\bibliographystyle{plainnat}\bibliography{refs}`,
  );
  const labels = readLabels(
    readAuxInputs(aux)
      .map((name) => outputs[name])
      .join(""),
  );
  expect([...labels.keys()]).toEqual(["sec:b", "eq"]);
  const marks = readBibcites(aux);
  const cited = ["late", "many", "early"].map(
    (key) => `${marks.get(key)?.authors} [${marks.get(key)?.year}]`,
  );
  expect(text).toContain(
    `See ${labels.get("sec:b")} and ${labels.get("eq")}: ${cited.join(", ").replace("~", " ")}.`,
  );
});

it.concurrent.each(["numeric", "alphabetic"])(
  "reads the marks that Biber prints in the %s style",
  async (style) => {
    const { aux, outputs, text } = await build(
      String.raw`\usepackage[style=${style}]{biblatex}\addbibresource{refs.bib}`,
      String.raw`See \cite{late} \cite{many} \cite{early}.`,
      String.raw`\printbibliography`,
    );
    const marks = readBblLabels(outputs["main.bbl"], aux);
    expect(text).toContain(
      `See ${["late", "many", "early"].map((key) => `[${marks.get(key)?.number}]`).join(" ")}.`,
    );
    expect(marks.get("many")?.year).toBe("1990");
  },
);
