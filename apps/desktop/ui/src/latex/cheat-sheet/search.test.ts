import { expect, test } from "vitest";
import { catalogue } from "./catalogue";
import { searchCheatSheet } from "./search";
import { isQuestion, stem } from "./words";

const found = (query: string) => searchCheatSheet(query).map(({ id }) => id);

test.each([
  ["\\textbf", "textbf"],
  ["textbf", "textbf"],
  ["how do I put two figures side by side", "recipe-two-figures-side-by-side"],
  ["how can I merge cells in my table?", "recipe-merge-table-cells"],
  ["waterm", "recipe-draft-watermark"],
  ["watremark", "recipe-draft-watermark"],
  ["\\alpha", "symbol:\\alpha"],
  ["! LaTeX Error: Too many unprocessed floats.", "error-too-many-floats"],
])("%j leads with %s", (query, id) => {
  expect(found(query)[0]).toBe(id);
});

test("the title of an error note leads with that note", () => {
  const notes = catalogue.filter(({ kind }) => kind === "error");
  expect(notes.map(({ title }) => found(title.toLowerCase())[0])).toEqual(notes.map((it) => it.id));
});

test("synonyms and swapped letters find what the words themselves don't", () => {
  expect(found("photo")).toContain("figure-star");
  expect(found("iamge")).toContain("includegraphics");
});

test("a short query needs all its words, and stop words count only when alone", () => {
  expect(found("watermark matrix")).toEqual([]);
  expect(found("the watermark")).toEqual(found("watermark"));
  expect(found("how do I")).not.toEqual([]);
  expect([...found(" "), ...found("$&"), ...found("constructor __proto__")]).toEqual([]);
});

test("stems drop endings without mangling short or Latin words", () => {
  const words = ["entries", "spacing", "boxes", "nested", "speed", "class", "axis", "ring", "rows"];
  expect(words.map(stem).join(" ")).toBe("entry spac box nest speed class axis ring row");
});

test.each([
  ["two figures side by", true],
  ["make text bold", true],
  ["bold table header?", true],
  ["bold table header", false],
  ["island of text", false],
  ["\\frac a b c", false],
])("whether %j is a question", (query, expected) => {
  expect(isQuestion(query)).toBe(expected);
});
