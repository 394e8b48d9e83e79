// @vitest-environment jsdom
import { undo } from "@codemirror/commands";
import { type EditorView, runScopeHandlers } from "@codemirror/view";
import { openEditor } from "@test/editor";
import { describe, expect, it, vi } from "vitest";
import { moveBlock, openBlockMenu } from "./gutter";

const BODY = "First.\n\n\\begin{figure}\n  \\caption{A}\\label{fig:a}\n\\end{figure}\n\nLast.\n";
const MAIN = `\\documentclass{article}\n\\begin{document}\n${BODY}\\end{document}\n`;

const press = (view: EditorView, key: string, init: KeyboardEventInit = {}) =>
  runScopeHandlers(view, new KeyboardEvent("keydown", { key, ...init }), "editor");

const menuKey = (key: string, init: KeyboardEventInit = {}) =>
  document.activeElement!.dispatchEvent(
    new KeyboardEvent("keydown", { key, bubbles: true, ...init }),
  );

describe("the block keys", () => {
  it("duplicate the unit at the cursor with a new label, and undo in one step", async () => {
    const { editor } = await openEditor({ "main.tex": MAIN }, "blocks");
    const { view } = editor;
    view.dispatch({ selection: { anchor: MAIN.indexOf("\\caption") } });
    expect(press(view, "d", { ctrlKey: true, code: "KeyD" } as KeyboardEventInit)).toBe(true);
    expect(view.state.doc.toString()).toContain(
      "\\end{figure}\n\\begin{figure}\n  \\caption{A}\\label{fig:a-2}",
    );
    undo(view);
    expect(view.state.doc.toString()).toBe(MAIN);

    // On the blank line above the figure the figure is the nearest unit, as for the menu.
    view.dispatch({ selection: { anchor: MAIN.indexOf("First.") + "First.\n".length } });
    expect(press(view, "d", { ctrlKey: true, code: "KeyD" } as KeyboardEventInit)).toBe(true);
    expect(view.state.doc.toString()).toContain("\\end{figure}\n\\begin{figure}");
  });

  it("move a paragraph past the figure and back", async () => {
    const { editor } = await openEditor({ "main.tex": MAIN }, "blocks");
    const { view } = editor;
    view.dispatch({ selection: { anchor: MAIN.indexOf("First") + 2 } });
    expect(moveBlock(1)(view)).toBe(true);
    const moved = view.state.doc.toString();
    expect(moved).toContain("\\end{figure}\n\nFirst.\n\nLast.");
    expect(moved.slice(view.state.selection.main.head)).toMatch(/^rst\./);
    expect(moveBlock(-1)(view)).toBe(true);
    expect(view.state.doc.toString()).toBe(MAIN);
  });

  it("open the menu, whose Backspace deletes the block, Ctrl+D copies it and Escape closes it", async () => {
    const { editor } = await openEditor({ "main.tex": MAIN }, "blocks");
    const { view } = editor;
    view.dispatch({ selection: { anchor: MAIN.indexOf("\\caption") } });
    expect(openBlockMenu(view)).toBe(true);
    const menu = document.querySelector(".cm-block-menu")!;
    expect(menu.querySelector(".cm-block-menu-title")?.textContent).toBe("Figure");
    expect(
      [...menu.querySelectorAll(".cm-block-menu-choice")].map((row) => row.textContent),
    ).toContain("Exactly hereH");
    menuKey("Escape");
    expect(document.querySelector(".cm-block-menu")).toBeNull();
    openBlockMenu(view);
    menuKey("d", { ctrlKey: true, code: "KeyD" });
    expect(view.state.doc.toString()).toContain("\\label{fig:a-2}");
    undo(view);
    view.dispatch({ selection: { anchor: MAIN.indexOf("\\caption") } });
    openBlockMenu(view);
    menuKey("Backspace");
    expect(document.querySelector(".cm-block-menu")).toBeNull();
    expect(view.state.doc.toString()).not.toContain("figure");
  });

  it("writes a name typed into the menu, still focused, when the editor is asked before a close", async () => {
    const { editor } = await openEditor({ "main.tex": MAIN }, "blocks");
    const { view } = editor;
    view.dispatch({ selection: { anchor: MAIN.indexOf("\\caption") } });
    openBlockMenu(view);
    const field = document.querySelector<HTMLInputElement>(".cm-block-menu-input")!;
    field.focus();
    field.value = "fig:tides";
    field.dispatchEvent(new Event("input", { bubbles: true }));
    expect(view.state.doc.toString()).toBe(MAIN);

    await editor.flushPendingEdits();
    expect(view.state.doc.toString()).toContain("\\caption{A}\\label{fig:tides}");
    // The menu stays open on the field, should the close be called off.
    expect(document.activeElement?.matches(".cm-block-menu-input")).toBe(true);
    menuKey("Escape");
  });

  it("adds a block below through the slash menu, and Escape takes the new line out again", async () => {
    const { editor } = await openEditor({ "main.tex": MAIN }, "blocks");
    const { view } = editor;
    view.dispatch({ selection: { anchor: MAIN.indexOf("First") } });
    openBlockMenu(view);
    view.dom.querySelector<HTMLElement>(".cm-block-plus")!.click();
    expect(document.querySelector(".cm-block-menu")).toBeNull();
    expect(view.state.doc.toString()).toContain("First.\n\n/\n\n\\begin{figure}");
    expect(document.querySelector(".cm-slash [aria-selected=true]")?.textContent).toMatch(
      /^Heading/,
    );
    press(view, "Escape");
    expect(view.state.doc.toString()).toBe(MAIN);
  });

  it("keeps the menu open on a placement and writes [H] with the float package", async () => {
    const { editor } = await openEditor({ "main.tex": MAIN }, "blocks");
    const { view } = editor;
    view.dispatch({ selection: { anchor: MAIN.indexOf("\\caption") } });
    openBlockMenu(view);
    const exactly = [...document.querySelectorAll<HTMLElement>(".cm-block-menu-choice")].find(
      (row) => row.textContent?.startsWith("Exactly here"),
    )!;
    exactly.click();
    expect(view.state.doc.toString()).toContain("\\usepackage{float}");
    expect(view.state.doc.toString()).toContain("\\begin{figure}[H]");
    const checked = document.querySelector(".cm-block-menu-checked .cm-block-menu-label");
    expect(checked?.textContent).toBe("Exactly here");
  });

  it("shows an include as a card and in place again, and merges it into the file", async () => {
    const main = "\\documentclass{article}\n\\begin{document}\n\\input{chapter}\n\\end{document}\n";
    const { editor } = await openEditor({ "main.tex": main, "chapter.tex": "Inside.\n" }, "blocks");
    const { view } = editor;
    const choose = (label: string) => {
      view.dispatch({ selection: { anchor: main.indexOf("\\input") } });
      openBlockMenu(view);
      const menu = document.querySelector(".cm-block-menu")!;
      expect(menu.querySelector(".cm-block-menu-title")?.textContent).toBe("chapter.tex");
      const items = [...menu.querySelectorAll<HTMLElement>(".cm-block-menu-item")];
      items.find((item) => item.textContent === label)!.click();
    };
    expect(view.dom.querySelector(".cm-include")).not.toBeNull();
    choose("Show as a link card");
    expect(view.dom.querySelector(".cm-include")).toBeNull();
    expect(view.dom.querySelector(".cm-include-card")).not.toBeNull();
    choose("Show in place");
    expect(view.dom.querySelector(".cm-include")).not.toBeNull();
    choose("Merge into this file");
    // The merge reads the file through the session, which a busy machine stretches past a second.
    await vi.waitFor(() => expect(view.state.doc.toString()).toContain("Inside."), 10_000);
    expect(view.state.doc.toString()).not.toContain("\\input");
  });
});
