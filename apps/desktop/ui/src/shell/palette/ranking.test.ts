import { expect, test } from "vitest";
import { fuzzyMatch, labelParts, rank, type PaletteEntry } from "./ranking";

function entry(label: string, more: Partial<PaletteEntry> = {}): PaletteEntry {
  return { id: label, group: "Run", label, run() {}, ...more };
}

const labelsFor = (query: string, entries: PaletteEntry[]) =>
  rank(query, entries).map((row) => row.entry.label);

test.each([
  ["bn", "Build now", 7.91],
  ["bn", "Clean build files and rebuild", 4.71],
  [" BU ", "Build now", 14.91],
  ["f p", "fig/myPlot", 7.9],
])("%j scores in %j as %d", (query, text, score) => {
  expect(fuzzyMatch(query, text)?.score).toBeCloseTo(score);
});

test("the best match leads, and equal ones keep their order", () => {
  const labels = ["Save all", "Export as HTML", "Export as EPUB", "Export PDF..."];
  expect(
    labelsFor(
      "export",
      labels.map((label) => entry(label)),
    ),
  ).toEqual(["Export PDF...", "Export as HTML", "Export as EPUB"]);
});

test("matched letters are marked in place; a keyword match marks nothing", () => {
  const marked = (query: string, found: PaletteEntry) =>
    labelParts(rank(query, [found])[0]).flatMap((part) => (part.marked ? [part.text] : []));
  expect(marked("izmir 𝛼", entry("İzmir and 𝛼"))).toEqual(["İzmir", "𝛼"]);
  expect(marked("pref", entry("Settings", { keywords: "preferences" }))).toEqual([]);
});

test("an empty query shows the start of each group, a typed one up to sixty of all", () => {
  const files = Array.from({ length: 200 }, (_, n) => entry(`${n}.tex`, { group: "Files" }));
  const entries = [...files, entry("Build now")];
  expect(labelsFor(" ", entries)).toEqual(["Build now", ...files.slice(0, 8).map(({ id }) => id)]);
  expect(rank("tex", entries)).toHaveLength(60);
});
