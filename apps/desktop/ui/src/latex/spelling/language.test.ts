import { expect, it } from "vitest";
import { dictionaryFor } from "./language";

it.each([
  ["\\usepackage[british]{babel}", "en-GB"],
  ["\\usepackage[main=english, british]{babel}", "en-GB"],
  ["\\usepackage[british,english]{babel}", "en-GB"],
  ["\\usepackage[english]{babel}\\usepackage[british]{datetime}", "en-GB"],
  ["\\documentclass[ngerman]{article}", null],
  ["\\usepackage[ngerman-x]{babel}", "en-US"],
  ["\\setmainlanguage[variant = british]{english}", "en-GB"],
  ["\\setdefaultlanguage{french}", null],
  ["\\documentclass{article}", "en-US"],
  ["\\documentclass{article}\\begin{document}\\usepackage[british]{babel}", "en-US"],
])("%s gives %s", (preamble, language) => {
  expect(dictionaryFor(preamble)).toBe(language);
});
