// @vitest-environment jsdom
import { openEditor } from "@test/editor";
import { expect, it, vi } from "vitest";

// A grid that fails to draw, so that the widget shows the table's source instead.
vi.mock("../../tables/grid", async (original) => ({
  ...(await original<typeof import("../../tables/grid")>()),
  mountGrid: vi.fn(() => {
    throw new TypeError("null is not an object (evaluating 'a[1]')");
  }),
}));

it("lets the writer select and copy the source of a table whose grid couldn't be drawn", async () => {
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  const table = ["\\begin{tabular}{ll}", "Dr.\\ Who & Doctor \\\\", "\\end{tabular}"];
  const main = ["\\documentclass{article}", "\\begin{document}", ...table, "\\end{document}", ""];
  await openEditor({ "main.tex": main.join("\n") }, "blocks");
  await expect.poll(() => document.querySelector(".cm-table-unreadable pre")).toBeTruthy();
  const source = document.querySelector<HTMLElement>(".cm-table-unreadable pre")!;
  expect(source.textContent).toBe(table.join("\n"));

  // A press that the editor took for its own would put its caret where the selection starts.
  const press = new MouseEvent("mousedown", { bubbles: true, cancelable: true, button: 0 });
  source.dispatchEvent(press);
  expect(press.defaultPrevented).toBe(false);
  source.focus();
  expect(document.activeElement).toBe(source);
  // Drawn as the unread rows of a locked table are, whose look lets the pointer select them.
  expect(source.classList).toContain("cm-table-unread");
});
