import { describe, expect, it } from "vitest";
import { prepareForExport, resolveVariables } from "./export-svg";
import { problemOf, withoutLinks } from "./draw";

const FONT = "Helvetica, sans-serif";

describe("a drawing prepared for the PDF converter", () => {
  it("resolves custom properties, with the theme first and fallbacks for the unknown", () => {
    const svg =
      '<svg viewBox="0 0 10 10"><g style="--edge: #222; --fill: red"><rect style="fill: var(--fill); stroke: var(--missing, #123456)" fill="var(--edge)"/></g></svg>';
    const prepared = prepareForExport(svg, { "--fill": "#f4f3ef" }, FONT);
    expect(prepared).toContain('style="fill:#f4f3ef;stroke:#123456"');
    expect(prepared).toContain('fill="#222"');
    expect(prepared).not.toContain("var(");
    expect(prepared).not.toContain("--edge");
  });

  it("turns corner radii into attributes, keeps a font's size and drops what it can't use", () => {
    const svg =
      '<svg><rect style="rx: 4px; ry: 4px; max-width: 20px"/><rect rx="2" style="rx: 9px"/><text style="font: 14px Helvetica; text-transform: none; direction: ltr">A</text></svg>';
    const prepared = prepareForExport(svg, {}, FONT);
    expect(prepared).toContain('<rect rx="4px" ry="4px"/>');
    expect(prepared).toContain('<rect rx="2"/>');
    expect(prepared).toContain('<text style="font-size:14px">A</text>');
    expect(prepared).toMatch(/^<svg font-family="Helvetica, sans-serif">/);
  });

  it("keeps a font family of the drawing's own, and stops a reference to itself", () => {
    expect(prepareForExport('<svg font-family="Serif"></svg>', {}, FONT)).toBe(
      '<svg font-family="Serif"></svg>',
    );
    const loop = new Map([["--a", "var(--a, blue)"]]);
    expect(resolveVariables("var(--a)", loop)).not.toContain("blue var");
  });
});

describe("Mermaid's problems in Orvu's words", () => {
  it.each([
    [
      { code: "UNSUPPORTED_DIAGRAM", line: 1, column: 1 },
      1,
      "Mermaid doesn't know this diagram type.",
    ],
    [{ code: "SYNTAX", line: 3, column: 7, shortMessage: "" }, 3, "Mermaid can't read this line."],
    [
      { code: "SYNTAX", line: 2, column: 4, shortMessage: "Expected an arrow on line 2:\nmore" },
      2,
      "Expected an arrow",
    ],
    [new Error("Out of memory\nstack"), null, "Out of memory"],
  ])("%j", (error, line, message) => {
    const problem = problemOf(error);
    expect(problem.line).toBe(line);
    expect(problem.message.startsWith(message)).toBe(true);
  });
});

it("takes link targets out of a drawing", () => {
  const svg =
    '<svg><a xlink:href="https://example.org" href="javascript:x()"><text>A</text></a></svg>';
  expect(withoutLinks(svg)).toBe("<svg><a><text>A</text></a></svg>");
});
