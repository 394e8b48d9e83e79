import { expect, test } from "vitest";
import { diagramSourceOf, figureOfDiagram } from "./diagram-names";

test.each([
  ["diagrams/flow.pdf", "diagrams/flow.mmd"],
  ["./././a/diagrams/flow", "a/diagrams/flow.mmd"],
  [" diagrams/flow ", "diagrams/flow.mmd"],
  ["figures/flow.pdf", null],
  ["diagrams/flow.png", null],
  ["diagrams/a/flow.pdf", null],
  ["diagrams/{flow}.pdf", null],
])("%j", (figure, source) => {
  expect(diagramSourceOf(figure)).toBe(source);
});

test("a source maps back to its PDF", () => {
  expect(figureOfDiagram("a/diagrams/flow.mmd")).toBe("a/diagrams/flow.pdf");
});
