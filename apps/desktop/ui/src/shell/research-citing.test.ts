// @vitest-environment jsdom
import { openEditor } from "@test/editor";
import { expect, it, onTestFinished, vi } from "vitest";
import type { Card } from "@/bridge/research";
import type { ResearchStore } from "@/research/store.svelte";
import { citeCard } from "./research-citing";
import type { Workspace } from "./workspace/workspace.svelte";

const TABLE = "\\begin{tabular}{ll}\n  tides & moon \\\\\n\\end{tabular}\n";
const MAIN = `\\documentclass{article}\n\\begin{document}\nText.\n\n${TABLE}\n\\bibliography{refs}\n\\end{document}\n`;
const BIB = "@online{ada, title = {Tides}, url = {https://example.org/tides}}\n";

const card: Card = {
  id: "c1",
  kind: "link",
  url: "https://example.org/tides",
  cited: "ada",
  created: "2026-12-01T08:00:00Z",
  topics: [],
  connections: [],
  connectionNotes: {},
  note: "",
};

/** Types into the focused field as the web view's editing command does, which jsdom lacks. */
function typingCommand(): void {
  document.execCommand = (_command, _ui, text = "") => {
    const field = document.activeElement as HTMLTextAreaElement;
    field.setRangeText(text, field.selectionStart, field.selectionEnd, "end");
    field.dispatchEvent(new InputEvent("input", { bubbles: true, data: text }));
    return true;
  };
  onTestFinished(() => void Reflect.deleteProperty(document, "execCommand"));
}

it("cites a card into the table cell being edited, not into the text around the table", async () => {
  typingCommand();
  const { editor, session } = await openEditor({ "main.tex": MAIN, "refs.bib": BIB }, "blocks");
  const cell = await vi.waitUntil(
    () => editor.view.dom.querySelector(".cm-table-cell[data-row='0'][data-column='0']"),
    10_000,
  );
  cell.dispatchEvent(new MouseEvent("mousedown", { button: 0, bubbles: true }));
  window.dispatchEvent(new MouseEvent("mouseup", { button: 0 }));
  await vi.waitUntil(() => editor.view.dom.querySelector("textarea.cm-table-field:focus"), 10_000);
  const showEditor = vi.fn();
  const workspace = { editor, session, showEditor } as unknown as Workspace;
  const store = { library: false } as ResearchStore;
  const tell = vi.fn();

  const cited = await citeCard(workspace, store, card, tell);
  expect(cited).toEqual({ key: "ada", inserted: true, message: null });
  expect(tell).toHaveBeenCalledWith("Cited ada", "ada was already in the bibliography.");
  expect(showEditor).toHaveBeenCalled();
  await editor.flushPendingEdits();
  expect(editor.view.state.doc.toString()).toContain("  tides\\cite{ada} & moon \\\\\n");
  expect(editor.view.state.doc.toString()).toContain("Text.\n\n\\begin{tabular}");
});
