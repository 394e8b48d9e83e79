import { Text } from "@codemirror/state";
import { describe, expect, it } from "vitest";
import type { ItemOf } from "./items";
import { markupLabel } from "./markup-label";

/** The layout items of `line`, one for each stretch between bars. */
function label(line: string): string | null {
  const text = line.replaceAll("|", "");
  const layouts: ItemOf<"layout">[] = [];
  const marks = [...line.matchAll(/\|/g)].map((mark, index) => (mark.index ?? 0) - index);
  for (let at = 0; at + 1 < marks.length; at += 2)
    layouts.push({
      kind: "layout",
      from: marks[at],
      to: marks[at + 1],
      effect: "hide",
      size: 0,
      label: null,
    });
  return markupLabel(Text.of(text.split("\n")), layouts);
}

describe("the label of a line's hidden markup", () => {
  it.each([
    ["|\\noindent| Text", "\\noindent"],
    ["|\\vspace{1em}||\\noindent| Text", "\\vspace{1em}\\noindent"],
    ["|\\centering| |\\small| Text", "\\centering \\small"],
    ["|\\setlength{\\parskip}{ 1em\n}| Text", "\\setlength{\\parskip}{ 1em }"],
    ["Text |\\\\|", null],
    ["Text |}| and", null],
    ["Text", null],
    [`|\\hypersetup{${"x".repeat(60)}}| Text`, `\\hypersetup{${"x".repeat(33)}...`],
  ])("%j reads %j", (line, expected) => {
    expect(label(line)).toBe(expected);
  });
});
