import { expect, it } from "vitest";
import { titleLineText } from "./title-text";

it.each([
  ["Tides\\footnote{Written in \\emph{May}.} and Waves", "Tides and Waves"],
  ["Tides\\thanks{To Ada.}", "Tides"],
  ["Tides\\footnote[2]{Second.}", "Tides"],
  ["Ada\\fnref{f1} \\and Ben", "Ada, Ben"],
])("the title line of %j is %j, without its notes", (latex, text) => {
  expect(titleLineText(latex)).toBe(text);
});
