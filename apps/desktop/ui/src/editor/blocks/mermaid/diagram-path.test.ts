import { expect, it } from "vitest";
import { diagramFilesOf } from "./diagram-path";

it.each([
  ["diagrams/flow", "", "diagrams/flow.mmd"],
  ["diagrams/flow.pdf", "", "diagrams/flow.mmd"],
  ["./figures/diagrams/flow.pdf", "thesis/", "thesis/figures/diagrams/flow.mmd"],
  ["figures/flow.pdf", "", null],
  ["diagrams/flow.v2.pdf", "", null],
  ["diagrams/{flow}", "", null],
  ["mydiagrams/flow", "", null],
])("%s in %j stands for %s", (graphic, rootDir, source) => {
  expect(diagramFilesOf(graphic, rootDir)?.source ?? null).toBe(source);
});
