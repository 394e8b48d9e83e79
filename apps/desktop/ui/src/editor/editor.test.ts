// @vitest-environment jsdom
import { undo } from "@codemirror/commands";
import { forEachDiagnostic } from "@codemirror/lint";
import { runScopeHandlers, type EditorView } from "@codemirror/view";
import { openEditor } from "@test/editor";
import { flushSync } from "svelte";
import { describe, expect, it, vi } from "vitest";
import { deferred } from "@test/deferred";
import type { Definition } from "@/session/language-server/client";
import { notices } from "@/kit/notices.svelte";
import { moveEntry } from "@/session/files/operations";
import { settings } from "@/settings/store.svelte";
import { citeInCell } from "./citation";
import { editorHost, fileSetup, projectData } from "./context";
import { figureAtCursor, insertFigure } from "./figures";
import { insertText } from "./insertion";
import { insertBlock } from "./slash/slash-menu";
import { goToDefinition } from "./source/definition";
import { bindCell, type CellHandle } from "./tables/cell-binding";

const CLASS = "\\documentclass{article}\n";
const BODY = "\\begin{document}\nbefore\n\\input{one}\nafter\n\\end{document}\n";
const FILES = { "main.tex": CLASS + BODY, "one.tex": "first\nsecond" };

const textOf = (view: EditorView) => view.state.doc.toString();

describe("one view for many files", () => {
  it("brings a file back with its cursor and its undo history, also after a rename", async () => {
    const { editor, session, shell, type } = await openEditor(FILES);
    await editor.open("one.tex", 2);
    type("the ");
    expect(shell.onTyping).toHaveBeenCalledOnce();
    await editor.open("main.tex");
    await moveEntry(session, "one.tex", "two.tex");
    await editor.open("two.tex");

    expect(session.cursor).toEqual({ path: "two.tex", line: 2 });
    expect(editor.view.state.facet(fileSetup).path).toBe("two.tex");
    editor.run(undo);
    expect(session.buffers.text("two.tex")).toBe("first\nsecond");
  });

  it("keeps an edit that was made to a file while another was shown", async () => {
    const { editor, session, type } = await openEditor(FILES);
    await editor.open("main.tex", 3);
    await editor.open("one.tex");
    await session.changeRoot(() => [{ from: CLASS.length, insert: "\\usepackage{url}\n" }]);
    await editor.open("main.tex");
    type("just ");
    const typed = BODY.replace("before", "just before");
    expect(session.rootText).toBe(`${CLASS}\\usepackage{url}\n${typed}`);
  });

  it("never saves over what a checkout wrote, in the shown file or a hidden one", async () => {
    const { editor, session, core, type, changedOutside } = await openEditor(FILES);
    await editor.open("one.tex");
    core.put("one.tex", "other branch");
    core.put("main.tex", `${CLASS}other main`);
    await changedOutside(
      ...Object.keys(FILES).map((path) => ({ kind: "modified" as const, path })),
    );
    expect(textOf(editor.view)).toBe("other branch");

    await editor.open("main.tex");
    type("%");
    await session.saver.save();
    expect([...core.files.values()]).toEqual([`%${CLASS}other main`, "other branch"]);
  });

  it("takes no typing while the project is being left", async () => {
    const { session, type } = await openEditor(FILES);
    session.readOnly = true;
    flushSync();
    type("lost");
    expect(session.buffers.dirtyPaths).toEqual([]);
  });

  it("hands the mode and the project's definitions down to its features", async () => {
    const { editor, session } = await openEditor(FILES);
    settings.update("editorMode", "visual");
    await session.buffers.change("one.tex", () => [{ from: 0, insert: "\\def\\x{y}" }]);
    // Definitions are read again only once the typing has paused, which a busy machine stretches.
    await vi.waitFor(
      () => expect(editor.view.state.facet(projectData).definitions.get("x")?.path).toBe("one.tex"),
      5000,
    );
    expect(editor.view.state.facet(fileSetup).mode).toBe("visual");
  });
});

describe("what a build brings", () => {
  const problem = { severity: "warning", hint: null } as const;
  const shown = (view: EditorView) => {
    const found: [number, string][] = [];
    forEachDiagnostic(view.state, ({ message }, from) => found.push([from, message]));
    return found;
  };

  it("marks the shown file's problems, and leaves the editor alone when none of them is new", async () => {
    const { editor, session } = await openEditor(FILES, "blocks");
    const before = { ...problem, file: "main.tex", line: 3, message: "Overfull box." };
    session.build.problems = [before];
    flushSync();
    const third = editor.view.state.doc.line(3).from;
    expect(shown(editor.view)).toEqual([[third, "Overfull box."]]);

    const state = editor.view.state;
    for (const others of [
      [{ ...problem, file: "one.tex", line: 1, message: "Elsewhere." }],
      [{ ...problem, file: "main.tex", line: null, message: "On no line." }],
      [],
    ]) {
      session.build.problems = [{ ...before }, ...others];
      flushSync();
      expect(editor.view.state).toBe(state);
    }

    const added = { ...problem, file: "main.tex", line: 4, message: "Undefined reference." };
    session.build.problems = [before, added];
    flushSync();
    const fourth = editor.view.state.doc.line(4).from;
    expect(shown(editor.view)).toEqual([
      [third, "Overfull box."],
      [fourth, "Undefined reference."],
    ]);
    session.build.problems = [{ ...before, message: "Underfull box." }, added];
    flushSync();
    expect(shown(editor.view)[0]).toEqual([third, "Underfull box."]);
    session.build.problems = [];
    flushSync();
    expect(shown(editor.view)).toEqual([]);
  });

  it("leaves a file that no build has found a problem in alone", async () => {
    const { editor, session } = await openEditor(FILES, "visual");
    const state = editor.view.state;
    session.build.problems = [{ ...problem, file: "one.tex", line: 1, message: "Elsewhere." }];
    flushSync();
    expect(editor.view.state).toBe(state);
  });
});

describe("going to a definition", () => {
  const target: Definition = { path: "one.tex", line: 2 };

  it.each([
    ["jumps when nothing happened meanwhile", () => undefined, true],
    ["stays after the writer typed on", (type: (text: string) => void) => type("x"), false],
    [
      "stays after the writer moved the cursor",
      (_: unknown, view: EditorView) => view.dispatch({ selection: { anchor: 3 } }),
      false,
    ],
  ])("%s", async (_, meanwhile, jumps) => {
    const { editor, session, shell, type } = await openEditor(FILES);
    const answer = deferred<Definition | null>();
    const definition = vi.fn(() => answer.promise);
    Object.assign(shell, { definition });
    const select = vi.spyOn(session, "select");
    editor.run(goToDefinition);
    await vi.waitFor(() => expect(definition).toHaveBeenCalled());
    meanwhile(type, editor.view);
    answer.resolve(target);
    // Once the answer's own continuations have run.
    await new Promise(setImmediate);
    expect(select.mock.calls).toEqual(jumps ? [["one.tex"]] : []);
  });
});

describe("inserting", () => {
  it.each([
    ["\\frac{}{}", 6],
    ["\\left(  \\right)", 7],
    ["\\alpha", 6],
  ])("%s leaves the cursor at %i", async (text, cursor) => {
    const { editor } = await openEditor(FILES);
    editor.dispatch((state) => insertText(state, text));
    expect(editor.selection.from).toBe(cursor);
  });

  it.each(["main.tex", "one.tex"])("a figure into %s loads its package", async (path) => {
    const { editor, session } = await openEditor(FILES);
    await editor.open(path);
    insertFigure(editor.view, 0, "figures/plot.png");
    expect(editor.selection.text).toBe("Caption");
    expect(session.buffers.text(path)).toContain("{figures/plot.png}");
    await expect.poll(() => session.rootText).toContain("\\usepackage{graphicx}");
  });

  it("puts a chosen figure or block at the cursor, but not into the table cell being edited", async () => {
    const { editor, session } = await openEditor(FILES);
    await editor.open("main.tex");
    const hint = vi.spyOn(notices, "hint");
    const cell = { alive: () => true } as CellHandle;
    bindCell(editor.view, cell);
    editor.run(figureAtCursor("plot.png"));
    expect(hint).toHaveBeenCalledWith(
      "Figures can't go inside a table cell. Leave the table first.",
    );
    editor.run((view) => insertBlock(view, "listing"));
    expect(hint).toHaveBeenLastCalledWith(
      "This needs its own lines, so it can't go inside a table cell.",
    );
    expect(session.buffers.text("main.tex")).toBe(CLASS + BODY);

    bindCell(editor.view, null);
    editor.view.dispatch({ selection: { anchor: textOf(editor.view).indexOf("after") } });
    editor.run(figureAtCursor("plot.png"));
    expect(textOf(editor.view)).toMatch(/\\input\{one\}\nafter\n\n\\begin\{figure\}/);
  });

  it.each([
    ["after", "ab\\cite{ada,bob}c"],
    ["over", "a\\cite{ada,bob}c"],
  ] as const)("cites %s the selection of the table cell being edited", async (place, after) => {
    const { editor, session } = await openEditor(FILES);
    await editor.open("main.tex");
    const cite = citeInCell(["ada", "bob"], place);
    expect(editor.run(cite)).toBe(false);

    let text = "abc";
    const cell: CellHandle = {
      alive: () => true,
      selection: () => ({ from: 1, to: 2 }),
      replace: (from, to, insert) => void (text = text.slice(0, from) + insert + text.slice(to)),
      content: () => text,
      focus: vi.fn(),
    };
    bindCell(editor.view, cell);
    expect(editor.run(cite)).toBe(true);
    expect([text, session.buffers.text("main.tex")]).toEqual([after, CLASS + BODY]);
    // Whatever hands the focus back to the editor, such as a closing dialog, hands it to the cell.
    const focusText = vi.spyOn(editor.view, "focus");
    editor.focus();
    expect(cell.focus).toHaveBeenCalledOnce();
    expect(focusText).not.toHaveBeenCalled();
    bindCell(editor.view, null);
  });
});

describe("an included file shown in place", () => {
  async function withInclude(path = "one.tex") {
    const opened = await openEditor(FILES, "source");
    const { view } = opened.editor;
    const container = document.body.appendChild(document.createElement("div"));
    vi.spyOn(view, "posAtDOM").mockReturnValue(textOf(view).indexOf("\\input"));
    const { includes } = view.state.facet(editorHost)!;
    const slot = includes.offer(view, path, container);
    return { ...opened, includes, slot, container, outcome: await slot.mount() };
  }

  it("edits its own buffer, and hands its state on to the main view", async () => {
    const { editor, session, includes, slot, type } = await withInclude();
    includes.focusMovedTo(slot.view!);
    type("very ");
    expect(session.cursor).toEqual({ path: "one.tex", line: 1 });
    expect(session.buffers.dirtyPaths).toEqual(["one.tex"]);

    await editor.open("one.tex");
    expect([slot.view, textOf(editor.view)]).toEqual([null, "very first\nsecond"]);
    editor.run(undo);
    expect(session.buffers.dirtyPaths).toEqual([]);
  });

  it.each([
    ["ArrowLeft", 0, "before"],
    ["ArrowRight", FILES["one.tex"].length, "after"],
  ])("is left by %s at its edge", async (key, anchor, line) => {
    const { editor, slot } = await withInclude();
    slot.view!.dispatch({ selection: { anchor } });
    runScopeHandlers(slot.view!, new KeyboardEvent("keydown", { key }), "editor");
    const cursorLine = ({ state }: EditorView) => state.doc.lineAt(state.selection.main.head).text;
    await vi.waitFor(() => expect(cursorLine(editor.view)).toBe(line));
  });

  it.each([
    ["main.tex", "refused", ""],
    ["gone.tex", "unreadable", "Couldn't read gone.tex"],
  ])("gets no editor for %s", async (path, expected, shown) => {
    const { outcome, container } = await withInclude(path);
    expect([outcome, container.textContent]).toEqual([expected, shown]);
  });
});
