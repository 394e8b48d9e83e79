import { expect, it } from "vitest";
import { printedBody } from "./macro-body";

it.each([
  ["L\\kern-.25em A\\kern .1em B", "LAB"],
  ["{\\fontseries{b}\\fontfamily{lmss}\\selectfont Bold}", "{Bold}"],
  ["a% note\n    b", "ab"],
  ["\\sbox\\z@ T\\vbox to\\ht\\z@{\\hbox{X}\\vss}", "{{X}}"],
  ["\\fontsize\\sf@size\\z@ \\hspace*{1em}y\\hskip 2pt z", "yz"],
  ["50\\% off \\emph{now}", "50\\% off \\emph{now}"],
  // Environments that a macro opens or closes, and what only breaks lines, print nothing.
  ["\\end{minipage}\\kern 1cm\\begin{minipage}[t]{8cm}\\sloppy ", ""],
  ["\\nopagebreak \\begin{flushleft}\\smallskip A\\end{flushleft}", "A"],
  // `\string` prints a command's name, and `\@gobble` takes its backslash.
  ["\\cs{\\expandafter\\@gobble\\string\\cite}", "\\cs{cite}"],
  ["\\texttt{\\string\\x}", "\\texttt{\\textbackslash{}x}"],
  // `\char` prints the character of its code, in TeX's notations of a number.
  [
    "\\texttt{\\char123}x\\texttt{\\char92}\\char`\\~",
    "\\texttt{\\{}x\\texttt{\\textbackslash{}}\\textasciitilde{}",
  ],
  ["\\char'173 a\\char\"7D\\char 38", "\\{a\\}\\&"],
])("%j prints as %j", (body, printed) => {
  expect(printedBody(body)).toBe(printed);
});
