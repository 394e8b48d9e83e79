import { describe, expect, it } from "vitest";
import { labelsHeading, onlyLabels } from "./heading-labels";

describe("a heading's label", () => {
  it.each([
    ["\\section{Tides}\\label{sec:t}", true],
    ["\\section{Tides} \\label{sec:t}  % the first", true],
    ["\\section{Tides} and \\label{sec:t}", false],
    ["\\section{Tides} \\label{sec:t} more text", false],
  ])("in %j belongs to it: %s", (line, expected) => {
    const headingTo = line.indexOf("}") + 1;
    const labelFrom = line.indexOf("\\label");
    const labelTo = line.indexOf("}", labelFrom) + 1;
    expect(labelsHeading(line, headingTo, labelFrom, labelTo)).toBe(expected);
  });

  it.each([
    ["", true],
    [" \\label{a}\\label{b} ", true],
    [" \\label{a} x", false],
  ])("%j after a heading holds only labels: %s", (text, expected) => {
    expect(onlyLabels(text)).toBe(expected);
  });
});
