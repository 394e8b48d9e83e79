// @vitest-environment jsdom
import type { EditorView } from "@codemirror/view";
import { openEditor } from "@test/editor";
import { describe, expect, it } from "vitest";
import { loadTypesetter } from "@/kit/math/draw-math";
import { FindController } from "../source/find/controller";

const BODY = [
  "First $x^2$ and \\emph{slanted} words.",
  "% a remark",
  "Second\\hspace{2em}words. % mine",
  "",
].join("\n");

async function open(body = BODY) {
  await loadTypesetter();
  const text = `\\documentclass{article}\n\\begin{document}\n${body}\\end{document}\n`;
  const { editor } = await openEditor({ "main.tex": text }, "visual");
  const { view } = editor;
  view.focus();
  const at = (needle: string) => view.state.doc.toString().indexOf(needle);
  const put = (position: number) => view.dispatch({ selection: { anchor: position } });
  const find = new FindController(view);
  const search = (text: string) => find.setSpec({ ...find.spec(), search: text });
  return { view, at, put, find, search };
}

const sourceOf = (view: EditorView, className: string) =>
  [...view.contentDOM.querySelectorAll(`.${className}`)].map((mark) => mark.textContent);
const shown = (view: EditorView) => view.contentDOM.textContent ?? "";

describe("a search in visual mode", () => {
  it("keeps a found formula's source in sight while the cursor goes elsewhere, until it closes", async () => {
    const { view, at, put, find, search } = await open();
    search("x^2");
    put(at("Second"));
    expect(sourceOf(view, "cm-visual-math-source")).toEqual(["$x^2$"]);
    // Typing before it moves what was found with the text.
    view.dispatch({ changes: { from: at("First"), insert: "At " }, userEvent: "input.type" });
    expect(sourceOf(view, "cm-visual-math-source")).toEqual(["$x^2$"]);
    find.close();
    expect(sourceOf(view, "cm-visual-math-source")).toEqual([]);
    expect(view.contentDOM.querySelector(".cm-math .katex")).not.toBeNull();
  });

  it("shows the markup around text that a match reaches into, and keeps the text's look", async () => {
    const { view, at, put, find, search } = await open();
    put(at("Second"));
    expect(shown(view)).not.toContain("\\emph");
    search("emph{sl");
    put(at("Second"));
    expect(shown(view)).toContain("\\emph{slanted");
    // Only the markup that the match reaches into shows.
    expect(shown(view)).not.toContain("slanted}");
    expect(view.contentDOM.querySelector(".cm-visual-italic")?.textContent).toBe("slanted");
    find.close();
    expect(shown(view)).not.toContain("\\emph");
  });

  it("shows found layout as its source followed by what it does", async () => {
    const { view, at, put, search } = await open();
    search("hspace");
    put(at("First"));
    expect(sourceOf(view, "cm-visual-layout-source")).toEqual(["\\hspace{2em}"]);
    const source = view.contentDOM.querySelector(".cm-visual-layout-source");
    const space = view.contentDOM.querySelector(".cm-visual-layout.cm-visual-hspace");
    expect(space).not.toBeNull();
    expect(source!.compareDocumentPosition(space!) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy();
  });

  it("leaves the comment that ends a remark's line out of the remark while it is found", async () => {
    const { view, at, put, find, search } = await open();
    const remarks = () =>
      [...view.contentDOM.querySelectorAll(".cm-visual-remark .cm-visual-hover-text")].map(
        (text) => text.textContent,
      );
    put(at("First"));
    expect(remarks()).toEqual(["a remark", "mine"]);
    search("mine");
    put(at("First"));
    expect(remarks()).toEqual(["a remark"]);
    expect(sourceOf(view, "cm-visual-comment-source")).toEqual(["% mine"]);
    find.close();
    expect(remarks()).toEqual(["a remark", "mine"]);
  });

  it("drops a match that was deleted whole", async () => {
    const { view, at, put, search } = await open();
    search("x^2");
    const from = at("$x^2$");
    view.dispatch({ changes: { from, to: from + 5 }, userEvent: "delete.cut" });
    view.dispatch({ changes: { from, insert: "$y$" }, userEvent: "input.paste" });
    put(at("Second"));
    expect(sourceOf(view, "cm-visual-math-source")).toEqual([]);
  });
});
