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
