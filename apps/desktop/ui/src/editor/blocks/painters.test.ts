// @vitest-environment jsdom
import { openEditor } from "@test/editor";
import { expect, it, vi } from "vitest";

// A painter that fails half-way, after it has hidden the table's lines behind a widget.
vi.mock("./painters/table", async (original) => ({
  ...(await original<typeof import("./painters/table")>()),
  paintTable: vi.fn((drawing, block) => {
    drawing.styleLines(block, "cm-half-drawn");
    drawing.replace(block, null);
    throw new TypeError("null is not an object (evaluating 'a[1]')");
  }),
}));

it("shows a block whose painter fails as its source, and draws the rest of the document", async () => {
  const failures = vi.spyOn(console, "error").mockImplementation(() => undefined);
  const table = ["\\begin{tabular}{l}", "a \\\\", "\\end{tabular}"];
  const quote = ["\\begin{quote}", "Quoted.", "\\end{quote}"];
  const main = ["\\documentclass{article}", "\\begin{document}", ...table, "", ...quote];
  await openEditor({ "main.tex": [...main, "\\end{document}", ""].join("\n") }, "blocks");
  await expect.poll(() => document.querySelector(".cm-block-quote, .cm-quote")).toBeTruthy();
  const lines = [...document.querySelectorAll(".cm-line")].map((line) => line.textContent);
  expect(lines).toEqual(expect.arrayContaining(table));
  expect(document.querySelector(".cm-half-drawn")).toBeNull();
  expect(failures).toHaveBeenCalled();
});
