import { expect, it } from "vitest";
import { mathMacros } from "@/latex/readers/definitions";
import { typeset } from "./typesetter";

const tex = String.raw;

it("draws a document's macro that prints a command's name with `\\string`", () => {
  const macros = mathMacros(tex`\def\comando#1{\expandafter\texttt\expandafter{\string#1}}
\def\ARG#1{\texttt{\char123}#1\texttt{\char125}}`);
  const drawn = typeset(tex`\hbox{\comando\newmetrics\ARG{name}} \string\alpha`, {
    macros,
    fallback: "",
  });
  expect(drawn).toContain("newmetrics");
  expect(drawn).toContain("name");
  expect(drawn).not.toContain("comando");
  expect(drawn).not.toContain("α");
});

it.each([
  ["\\def\\meta#1{$\\langle${\\normalfont\\itshape#1}$\\rangle$}", tex`\hbox{\meta{base}}`],
  [tex`\newcommand\opt[1]{\textup{[\ttfamily #1]}}`, tex`x_{\opt{a}}`],
  ["", tex`\text{\bfseries b \mdseries m \upshape u \slshape s \sffamily f \rmfamily r \em e}`],
  ["", tex`\text{\scshape c \selectfont\normalfont n}`],
])("draws the text font switches of %j in a formula", (definitions, formula) => {
  const drawn = typeset(formula, { macros: mathMacros(definitions), fallback: "" });
  expect(drawn).not.toBeNull();
});
