// @vitest-environment jsdom
import { cursorCharLeft, cursorCharRight, cursorLineBoundaryBackward } from "@codemirror/commands";
import { EditorView, runScopeHandlers } from "@codemirror/view";
import { openEditor } from "@test/editor";
import { describe, expect, it } from "vitest";
import { FindController } from "../source/find/controller";
import { searchClear } from "../source/find/state";
import { renderingOf } from "./field";

const BODY = [
  "Before.",
  "\\begin{figure}",
  "  \\centering",
  "  \\includegraphics{a.png}",
  "  \\caption{Cap}",
  "\\end{figure}",
  "After.",
  "",
  "\\begin{equation}",
  "  x = 1",
  "\\end{equation}",
  "Tail.",
  "\\begin{itemize}",
  "  \\item one",
  "\\end{itemize}",
  "",
  "\\begin{quote}",
  "  ",
  "\\end{quote}",
  "End.",
];
const paper = (lines: string[]) =>
  `\\documentclass{article}\n\\usepackage{graphicx}\n\\begin{document}\n${lines.join("\n")}\n\\end{document}\n`;

async function open(lines = BODY) {
  const { editor } = await openEditor({ "main.tex": paper(lines) }, "blocks");
  const { view } = editor;
  view.focus();
  const at = (needle: string) => view.state.doc.toString().indexOf(needle);
  /** The selected text, or the line around a cursor with "|" at the cursor. */
  const shown = () => {
    const { from, to, head } = view.state.selection.main;
    if (from !== to) return view.state.sliceDoc(from, to);
    const line = view.state.doc.lineAt(head);
    return `${line.text.slice(0, head - line.from)}|${line.text.slice(head - line.from)}`;
  };
  const put = (anchor: number) => view.dispatch({ selection: { anchor } });
  return { view, at, shown, put, text: () => view.state.doc.toString() };
}

function press(view: EditorView, key: string): void {
  const event = new KeyboardEvent("keydown", { key, code: key, bubbles: true, cancelable: true });
  if (!runScopeHandlers(view, event, "editor")) view.contentDOM.dispatchEvent(event);
}

/** Text typed as the page would: the input handlers first, else into the selection. */
function typeAsUser(view: EditorView, text: string): void {
  const { from, to } = view.state.selection.main;
  const insert = () => view.state.update({ changes: { from, to, insert: text } });
  const handlers = view.state.facet(EditorView.inputHandler);
  if (!handlers.some((handler) => handler(view, from, to, text, insert))) view.dispatch(insert());
}

const FIGURE = BODY.slice(1, 6).join("\n");

describe("a cursor that arrives at a drawn block", () => {
  it("selects a figure whole and passes on over it, both ways", async () => {
    const { view, at, shown, put } = await open();
    put(at("Before.") + 7);
    cursorCharRight(view);
    expect(shown()).toBe(FIGURE);
    cursorCharRight(view);
    expect(shown()).toBe("|After.");
    cursorCharLeft(view);
    expect(shown()).toBe(FIGURE);
    cursorCharLeft(view);
    expect(shown()).toBe("Before.|");
  });

  it("goes into a formula's body at its start from above and at its end from below", async () => {
    const { view, at, shown, put } = await open();
    put(at("After.") + 6);
    cursorCharRight(view);
    cursorCharRight(view);
    expect(shown()).toBe("  |x = 1");
    put(at("Tail."));
    cursorCharLeft(view);
    expect(shown()).toBe("  x = 1|");
  });

  it("stands behind an item's marker, and steps back out of the item", async () => {
    const { view, at, shown, put } = await open();
    put(at("one") + 1);
    cursorLineBoundaryBackward(view);
    expect(shown()).toBe("  \\item |one");
    cursorCharLeft(view);
    expect(shown()).toBe("Tail.|");
  });
});

it("stops on \\end{document} rather than pass where nothing is printed", async () => {
  const { view, at, shown, put } = await open();
  put(at("End.") + 4);
  cursorCharRight(view);
  expect(shown()).toBe("|\\end{document}");
});

describe("the keys beside a drawn block", () => {
  it("selects a figure with Backspace after it and Delete before it, joining nothing", async () => {
    const { view, at, shown, put, text } = await open();
    const before = text();
    put(at("After."));
    press(view, "Backspace");
    expect(shown()).toBe(FIGURE);
    put(at("Before.") + 7);
    press(view, "Delete");
    expect(shown()).toBe(FIGURE);
    expect(text()).toBe(before);
  });

  it("takes an empty line between and goes into the formula", async () => {
    const { view, at, shown, put, text } = await open();
    put(at("\\begin{equation}") - 1);
    press(view, "Delete");
    expect(text()).toContain("After.\n\\begin{equation}");
    expect(shown()).toBe("  |x = 1");
    put(at("Tail."));
    press(view, "Backspace");
    expect(shown()).toBe("  x = 1|");
  });

  it("removes an empty block with Backspace at its start, and keeps one with text", async () => {
    const { view, at, put, text } = await open();
    put(at("\\end{quote}") - 1);
    press(view, "Backspace");
    expect(text()).toContain("\\end{itemize}\n\n\nEnd.");
    put(at("x = 1"));
    press(view, "Backspace");
    expect(text()).toContain("\\begin{equation}\n  x = 1");
  });

  it("refuses a letter or Enter typed over a selected figure, and deletes it whole", async () => {
    const { view, at, put, text } = await open();
    put(at("Before.") + 7);
    cursorCharRight(view);
    typeAsUser(view, "x");
    press(view, "Enter");
    expect(text()).toContain(FIGURE);
    press(view, "Backspace");
    expect(text()).toContain("Before.\n\nAfter.");
  });
});

/** A key typed over a selection as the web view reports it: an input that is about to happen. */
function typeOverInPage(view: EditorView, text: string): void {
  const event = new InputEvent("beforeinput", {
    inputType: "insertText",
    data: text,
    bubbles: true,
    cancelable: true,
  });
  view.contentDOM.dispatchEvent(event);
  expect(event.defaultPrevented).toBe(true);
}

describe("a key typed over a selection in the page", () => {
  it("is refused over a selected figure", async () => {
    const { view, at, put, text } = await open();
    put(at("After."));
    press(view, "Backspace");
    expect(view.state.sliceDoc(view.state.selection.main.from, view.state.selection.main.to)).toBe(
      FIGURE,
    );
    typeOverInPage(view, "x");
    expect(text()).toContain(FIGURE);
  });

  /** The selected word, the key typed over it, and what the line becomes. */
  const TYPED = [
    { key: "Q", line: "Q." },
    { key: "$", line: "$Tail$." },
    { key: "{", line: "{Tail}." },
  ];
  it.each(TYPED)(
    "wraps or replaces the selected word as the key $key says",
    async ({ key, line }) => {
      const { view, at, text } = await open();
      view.dispatch({ selection: { anchor: at("Tail."), head: at("Tail.") + 4 } });
      typeOverInPage(view, key);
      expect(text()).toContain(`\n${line}\n`);
    },
  );
});

describe("a search in a drawn block", () => {
  it("shows the block as source while the match is selected, and draws it when the search ends", async () => {
    const { view } = await open();
    const drawnFigure = () =>
      renderingOf(view.state).hidden.some((range) => range.kind === "select");
    expect(drawnFigure()).toBe(true);
    const find = new FindController(view);
    find.setSpec({ ...find.spec(), search: "Cap", caseSensitive: true });
    expect(view.state.sliceDoc(view.state.selection.main.from, view.state.selection.main.to)).toBe(
      "Cap",
    );
    expect(drawnFigure()).toBe(false);
    for (const clear of view.state.facet(searchClear)) clear(view);
    expect(drawnFigure()).toBe(true);
  });
});

it("puts a blank between an item's marker and a letter typed right behind it", async () => {
  const { view, at, put, text } = await open([
    "\\begin{itemize}",
    "  \\item one",
    "  \\item",
    "\\end{itemize}",
  ]);
  put(at("\\item\n") + 5);
  typeAsUser(view, "x");
  expect(text()).toContain("  \\item x\n\\end{itemize}");
});
