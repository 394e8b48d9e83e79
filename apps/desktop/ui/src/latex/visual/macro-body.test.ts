import { expect, it } from "vitest";
import { printedBody } from "./macro-body";

it.each([
  ["L\\kern-.25em A\\kern .1em B", "LAB"],
  ["{\\fontseries{b}\\fontfamily{lmss}\\selectfont Bold}", "{Bold}"],
  ["a% note\n    b", "ab"],
  ["\\sbox\\z@ T\\vbox to\\ht\\z@{\\hbox{X}\\vss}", "{{X}}"],
  ["\\fontsize\\sf@size\\z@ \\hspace*{1em}y\\hskip 2pt z", "yz"],
  ["50\\% off \\emph{now}", "50\\% off \\emph{now}"],
])("%j prints as %j", (body, printed) => {
  expect(printedBody(body)).toBe(printed);
});
