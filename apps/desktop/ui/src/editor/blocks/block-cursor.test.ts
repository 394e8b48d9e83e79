// @vitest-environment jsdom
import { cursorCharLeft, cursorCharRight } from "@codemirror/commands";
import { runScopeHandlers, type EditorView } from "@codemirror/view";
import { openEditor } from "@test/editor";
import { rewriteFormula } from "../equation/write-back";
import { mathAt } from "../source/structure";
import { foldAround, lineLook } from "../visual/folded-lines";
import { describe, expect, it } from "vitest";

/**
 * A heading whose label the blocks hide, followed by lines that Visual mode hides, with more of
 * those at the body's start and end, and a formula followed by them.
 */
const BODY = [
  "% opening remark",
  "\\noindent",
  "\\section{Intro}",
  "\\label{sec:intro}",
  "% a remark",
  "\\noindent",
  "First words.",
  "\\[",
  "  a+b",
  "\\]",
  "% after the formula",
  "\\noindent",
  "Last words.",
  "% closing remark",
  "",
].join("\n");
const TEXT = `\\documentclass{article}\n\\begin{document}\n${BODY}\\end{document}\n`;

async function open() {
  const { editor } = await openEditor({ "main.tex": TEXT }, "visual");
  const { view } = editor;
  view.focus();
  const at = (needle: string) => view.state.doc.toString().indexOf(needle);
  const put = (position: number) =>
    view.dispatch({ selection: { anchor: position }, userEvent: "select" });
  return { view, at, put };
}

function press(view: EditorView, key: string, modifiers: KeyboardEventInit = {}): boolean {
  return runScopeHandlers(view, new KeyboardEvent("keydown", { key, ...modifiers }), "editor");
}

/** The line the cursor stands on, with a bar at the cursor. */
function cursorLine(view: EditorView): string {
  const { head } = view.state.selection.main;
  const line = view.state.doc.lineAt(head);
  return `${line.text.slice(0, head - line.from)}|${line.text.slice(head - line.from)}`;
}

type Open = Awaited<ReturnType<typeof open>>;

/** From where the cursor starts, what moves it, and the line it should stand on after. */
const MOVES: { name: string; act: (editor: Open) => void; lands: string }[] = [
  {
    // The ordinary motion down lands on the label's line, which the blocks hide.
    name: "a move down from the heading onto its label",
    act: ({ put, at }) => {
      put(at("Intro}") + 2);
      put(at("\\label") + 3);
    },
    lands: "|First words.",
  },
  {
    name: "a move up from the text onto the label",
    act: ({ put, at }) => {
      put(at("First") + 2);
      put(at("\\label") + 3);
    },
    lands: "\\section{Intro}|",
  },
  {
    name: "ArrowLeft at the start of the text after the label",
    act: ({ view, put, at }) => {
      put(at("First"));
      cursorCharLeft(view);
    },
    lands: "\\section{Intro}|",
  },
  {
    // The first step selects the formula, the second leaves it.
    name: "ArrowRight twice from the text before the formula",
    act: ({ view, put, at }) => {
      put(at("First words.") + "First words.".length);
      cursorCharRight(view);
      cursorCharRight(view);
    },
    lands: "|Last words.",
  },
  {
    name: "ArrowLeft twice from the text after the formula",
    act: ({ view, put, at }) => {
      put(at("Last"));
      cursorCharLeft(view);
      cursorCharLeft(view);
    },
    lands: "First words.|",
  },
  {
    // At the end of the body the cursor stops on `\end{document}`, whose line then shows.
    name: "ArrowRight at the end of the body's last text",
    act: ({ view, put, at }) => {
      put(at("Last words.") + "Last words.".length);
      cursorCharRight(view);
    },
    lands: "|\\end{document}",
  },
  {
    // A file opened for the first time starts at its body's start.
    name: "opening the file",
    act: () => {},
    lands: "|\\section{Intro}",
  },
  {
    name: "Ctrl+Home, to the start of the body",
    act: ({ view, put, at }) => {
      put(at("First"));
      press(view, "Home", { ctrlKey: true });
    },
    lands: "|\\section{Intro}",
  },
  {
    name: "a click above the first text, behind the page header",
    act: ({ put }) => put(3),
    lands: "|\\section{Intro}",
  },
  {
    name: "Enter at the end of the text before hidden lines",
    act: ({ view, put, at }) => {
      put(at("Last words.") + "Last words.".length);
      press(view, "Enter");
    },
    lands: "|",
  },
  {
    name: "Backspace at the start of the text after hidden lines",
    act: ({ view, put, at }) => {
      put(at("Last"));
      press(view, "Backspace");
    },
    lands: "|Last words.",
  },
  {
    // The equation editor writes the formula back and leaves the cursor behind it.
    name: "the formula written back by the equation editor",
    act: ({ view, at }) => {
      const formula = mathAt(view.state, at("a+b"));
      const spec = formula && rewriteFormula(view.state, formula, "a+b+c");
      if (spec) view.dispatch(spec);
    },
    lands: "|Last words.",
  },
];

describe("the cursor among lines that Visual mode hides", () => {
  it.each(MOVES)("after $name stands on a shown line", async ({ act, lands }) => {
    const editor = await open();
    const { view } = editor;
    act(editor);
    const { head } = view.state.selection.main;
    const line = view.state.doc.lineAt(head);
    expect(cursorLine(view)).toBe(lands);
    expect(foldAround(view.state, head)).toBeNull();
    expect(lineLook(view.state, line.from, line.to)).not.toBe("hidden");
    // What the writer types goes where it is seen, never into the hidden lines.
    const before = view.state.doc.toString();
    view.dispatch(view.state.replaceSelection("Z"), { userEvent: "input.type" });
    const typed = view.state.doc.lineAt(head).text;
    expect(typed).toBe(lands.replace("|", "Z"));
    expect(view.state.doc.toString().replace("Z", "")).toBe(before);
  });
});
