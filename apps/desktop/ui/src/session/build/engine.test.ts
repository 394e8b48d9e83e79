import { expect, test } from "vitest";
import { chooseEngine } from "./engine";

test.each([
  ["%\n%\n% !TEX TS-program = XeLaTeX\n\\usepackage{fontspec}", "xelatex"],
  ["%!TeX program=pdflatex\n\\usepackage{fontspec}", "pdflatex"],
  ["% !TeX program = context\n\\usepackage{amsmath, unicode-math}", "lualatex"],
  ["% \\usepackage[no-math]{fontspec}", "pdflatex"],
  ["\\begin{document}\\usepackage{polyglossia}", "pdflatex"],
  ["% \\begin{document}\n\\usepackage{fontspec}\n\\begin{document}\nText", "lualatex"],
  ["\\usepackage{amsmath}\n\\begin{document}\nText \\usepackage{fontspec}\n", "pdflatex"],
])("%j is built by %s", (text, engine) => {
  expect(chooseEngine(text)).toBe(engine);
});
