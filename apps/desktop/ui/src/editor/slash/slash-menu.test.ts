// @vitest-environment jsdom
import { undo } from "@codemirror/commands";
import { EditorView, runScopeHandlers } from "@codemirror/view";
import { openEditor } from "@test/editor";
import { compileTex } from "@test/tex";
import { describe, expect, it } from "vitest";
import { slashEntries } from "@/latex/slash/entries";
import { insertSlashEntry, slashState } from "./slash-menu";

const MAIN = "\\documentclass{article}\n\\begin{document}\n\n\\end{document}\n";

function typeSlash(view: EditorView): boolean {
  const at = view.state.selection.main.head;
  return view.state
    .facet(EditorView.inputHandler)
    .some((handler) =>
      handler(view, at, at, "/", () => view.state.update({ changes: { from: at, insert: "/" } })),
    );
}

const press = (view: EditorView, key: string, init: KeyboardEventInit = {}) =>
  runScopeHandlers(view, new KeyboardEvent("keydown", { key, ...init }), "editor");

const typeIn = (view: EditorView, text: string) =>
  view.dispatch({ ...view.state.replaceSelection(text), userEvent: "input.type" });

/** The main file after the slash entry `id` goes in at the body's empty line. */
async function inserted(main: string, id: string): Promise<string> {
  const { editor } = await openEditor({ "main.tex": main });
  const { view } = editor;
  view.dispatch({ selection: { anchor: main.indexOf("\n\\end{document}") } });
  typeSlash(view);
  const entry = view.state.field(slashState)?.items.find((item) => item.id === id);
  if (!entry) throw new Error(`${id} is not offered`);
  const { from } = view.state.field(slashState)!;
  insertSlashEntry(view, entry, from, view.state.selection.main.head);
  return view.state.doc.toString();
}

describe("what the slash menu offers builds where it goes", () => {
  it("puts math in a display of its own in text", async () => {
    let text = MAIN;
    for (const id of ["snippet:cases", "snippet:matrix", "snippet:fraction"])
      text = await inserted(text.replace("\n\\end{document}", "\n\n\\end{document}"), id);
    expect(text).toContain("\\[\n  \\frac{}{}\n\\]");
    expect((await compileTex(text)).errors).toEqual([]);
  });

  it("offers a slide in a slide class only", async () => {
    await expect(inserted(MAIN, "snippet:frame")).rejects.toThrow("not offered");
    const slides = MAIN.replace("article", "beamer");
    expect((await compileTex(await inserted(slides, "snippet:frame"))).errors).toEqual([]);
  });
});

describe("the slash menu", () => {
  it("opens at a line start, follows the query and inserts with the preamble it needs", async () => {
    const { editor, session } = await openEditor({ "main.tex": MAIN });
    const { view } = editor;
    view.dispatch({ selection: { anchor: MAIN.indexOf("\n\\end{document}") } });
    expect(typeSlash(view)).toBe(true);
    expect(view.state.field(slashState)?.items.length).toBeGreaterThan(15);
    typeIn(view, "thm");
    expect(view.state.field(slashState)?.items[0].id).toBe("theorem");
    expect(press(view, "Enter")).toBe(true);
    const text = view.state.doc.toString();
    expect(view.state.field(slashState)).toBeNull();
    expect(text).toContain("\\usepackage{amsthm}");
    expect(text).toContain("\\newtheorem{theorem}{Theorem}\n\\begin{document}");
    expect(text).toMatch(/\\begin\{theorem\}\n\s+\n\\end\{theorem\}\n\\end\{document\}/);
    // The insertion and its preamble lines are one step.
    undo(view);
    expect(view.state.doc.toString()).toBe(MAIN.replace("\n\n\\end", "\n/thm\n\\end"));
    expect(session).toBeTruthy();
  });

  it("offers the snippets that are no block after the blocks", async () => {
    const { editor } = await openEditor({ "main.tex": MAIN });
    const { view } = editor;
    view.dispatch({ selection: { anchor: MAIN.indexOf("\n\\end{document}") } });
    typeSlash(view);
    const ids = view.state.field(slashState)!.items.map(({ id }) => id);
    expect(ids.filter((id) => id.startsWith("snippet:"))).toEqual(
      ["subfigures", "cases", "matrix", "description", "fraction", "footnote"].map(
        (id) => `snippet:${id}`,
      ),
    );
    expect(ids.indexOf("snippet:subfigures")).toBeGreaterThan(ids.indexOf("pagebreak"));
    const headings = () =>
      [...view.dom.querySelectorAll(".cm-slash-section")].map((heading) => heading.textContent);
    expect(headings()).toEqual(["Blocks", "Snippets"]);
    // Ranked by a query, the two kinds mix, and no heading would be right.
    typeIn(view, "f");
    expect(
      view.state
        .field(slashState)!
        .items.map(({ id }) => id)
        .slice(0, 3),
    ).toEqual(["figure", "mermaid", "snippet:subfigures"]);
    expect(headings()).toEqual([]);
    const { head } = view.state.selection.main;
    view.dispatch({ changes: { from: head - 1, to: head }, userEvent: "delete.backward" });
    typeIn(view, "matrix");
    expect(press(view, "Enter")).toBe(true);
    expect(view.state.doc.toString()).toContain("\\begin{pmatrix}");
    await expect.poll(() => view.state.doc.toString()).toContain("\\usepackage{amsmath}");
  });

  it("puts a block typed before a line's text on lines of its own, so the text stays as it was", async () => {
    const main = MAIN.replace("\n\n\\end", "\n\\section{Intro}\n\\end");
    const { editor } = await openEditor({ "main.tex": main });
    const { view } = editor;
    view.dispatch({ selection: { anchor: main.indexOf("\\section") } });
    expect(typeSlash(view)).toBe(true);
    typeIn(view, "equation");
    expect(press(view, "Enter")).toBe(true);
    typeIn(view, "x");
    const text = view.state.doc.toString();
    expect(text).toMatch(/\n\\begin\{equation\}\n\s+x\n\\end\{equation\}\n\\section\{Intro\}\n/);
    expect((await compileTex(text)).errors).toEqual([]);
  });

  it("does not open inside text, and Escape or a brace close it", async () => {
    const { editor } = await openEditor({ "main.tex": MAIN.replace("\n\n\\end", "\nword\n\\end") });
    const { view } = editor;
    view.dispatch({ selection: { anchor: view.state.doc.toString().indexOf("word") + 4 } });
    expect(typeSlash(view)).toBe(false);
    view.dispatch({ selection: { anchor: view.state.doc.toString().indexOf("word") } });
    expect(typeSlash(view)).toBe(true);
    typeIn(view, "{");
    expect(view.state.field(slashState)).toBeNull();
  });

  it("selects the item under a pointer that moves, not under one the list scrolls past", async () => {
    const { editor } = await openEditor({ "main.tex": MAIN });
    const { view } = editor;
    view.dispatch({ selection: { anchor: MAIN.indexOf("\n\\end{document}") } });
    typeSlash(view);
    const hover = (index: number, screenY: number) =>
      document
        .getElementById(`cm-slash-${index}`)!
        .dispatchEvent(new MouseEvent("mousemove", { bubbles: true, screenX: 5, screenY }));
    const selected = () => view.state.field(slashState)?.selected;
    hover(3, 100);
    expect(selected()).toBe(3);
    press(view, "ArrowDown");
    hover(2, 100);
    expect(selected()).toBe(4);
    hover(2, 90);
    expect(selected()).toBe(2);
  });

  it("takes Ctrl-n so that it does not reach the window", async () => {
    const { editor } = await openEditor({ "main.tex": MAIN });
    const { view } = editor;
    view.dispatch({ selection: { anchor: MAIN.indexOf("\n\\end{document}") } });
    typeSlash(view);
    expect(press(view, "n", { ctrlKey: true })).toBe(true);
    expect(view.state.field(slashState)?.selected).toBe(1);
    expect(press(view, "Escape")).toBe(true);
    expect(view.state.field(slashState)).toBeNull();
  });

  it("from an included file, adds the packages to the main file", async () => {
    const main = MAIN.replace("\n\n\\end", "\n\\input{part}\n\\end");
    const { editor, session } = await openEditor({ "main.tex": main, "part.tex": "\n" });
    await editor.open("part.tex");
    const { view } = editor;
    view.dispatch({ selection: { anchor: 0 } });
    typeSlash(view);
    typeIn(view, "Aligned");
    press(view, "Enter");
    expect(view.state.doc.toString()).toContain("\\begin{align}");
    await expect.poll(() => session.sources.text("main.tex")).toContain("\\usepackage{amsmath}");
  });

  it.each(["equation", "align", "algorithm", "snippet:description", "snippet:fraction"])(
    "keeps Tab in the editor after the last field of %s, at the end of what went in",
    async (id) => {
      const { editor } = await openEditor({ "main.tex": MAIN });
      const { view } = editor;
      view.dispatch({ selection: { anchor: MAIN.indexOf("\n\\end{document}") } });
      typeSlash(view);
      const entry = view.state.field(slashState)!.items.find((item) => item.id === id)!;
      insertSlashEntry(
        view,
        entry,
        view.state.field(slashState)!.from,
        view.state.selection.main.head,
      );
      const end = () => view.state.doc.toString().lastIndexOf("\n\\end{document}");
      for (let field = 0; field < 8 && view.state.selection.main.head !== end(); field++) {
        typeIn(view, "x");
        expect(press(view, "Tab"), `Tab after field ${field + 1}`).toBe(true);
      }
      expect(view.state.selection.main.head).toBe(end());
      expect(press(view, "Tab"), "Tab once the fields are done").toBe(false);
    },
  );

  it.each(["pagebreak", "contents"])(
    "takes Tab once after %s, whose one field ends it, before Tab leaves the editor",
    async (id) => {
      const { editor } = await openEditor({ "main.tex": MAIN });
      const { view } = editor;
      view.dispatch({ selection: { anchor: MAIN.indexOf("\n\\end{document}") } });
      typeSlash(view);
      const entry = view.state.field(slashState)!.items.find((item) => item.id === id)!;
      const { from } = view.state.field(slashState)!;
      insertSlashEntry(view, entry, from, view.state.selection.main.head);
      const end = view.state.doc.toString().lastIndexOf("\n\\end{document}");
      expect(press(view, "Tab")).toBe(true);
      expect(view.state.selection.main.head).toBe(end);
      expect(press(view, "Tab")).toBe(false);
    },
  );

  it("puts a user snippet in as written, escaped braces and all", async () => {
    const { editor } = await openEditor({ "main.tex": MAIN });
    const { view } = editor;
    const at = MAIN.indexOf("\n\\end{document}");
    const body = "\\left\\{ x \\right. #{y}";
    const entry = slashEntries([{ trigger: "cases", label: "Cases", body }]).at(-1)!;
    expect(insertSlashEntry(view, entry, at, at)).toBe(true);
    expect(view.state.sliceDoc(at, at + body.length)).toBe(body);
  });
});
