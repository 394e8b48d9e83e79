// @vitest-environment jsdom
import { selectAll } from "@codemirror/commands";
import { StateField } from "@codemirror/state";
import { EditorView } from "@codemirror/view";
import { describe, expect, it, onTestFinished } from "vitest";
import { toggleFormatCommand } from "../../inline-format";
import { fileSetup } from "../../context";
import { completion } from "../../source/completion";
import { pageHeader } from "./page-header";
import { bodySelection, selectDocumentBody } from "./select-body";
import { preambleState, showPreamble } from "./visibility";

const PREAMBLE = "\\documentclass{article}\n\\title{Tides}\n";
const BODY = "First words.\n\nSecond paragraph.";
const DOC = `${PREAMBLE}\\begin{document}\n\\maketitle\n\n${BODY}\n\\end{document}\n% after\n`;

function editor(doc = DOC, path = "main.tex") {
  const setup = fileSetup.of({ path, root: "main.tex", mode: "blocks", nested: false });
  const extensions = [setup, preambleState, pageHeader(), bodySelection()];
  const view = new EditorView({ doc, selection: { anchor: doc.indexOf("First") }, extensions });
  document.body.append(view.dom);
  onTestFinished(() => view.destroy());
  return view;
}

const selected = (view: EditorView) => {
  const { from, to } = view.state.selection.main;
  return view.state.sliceDoc(from, to);
};

function typeOverSelection(view: EditorView, text: string): void {
  const { from, to } = view.state.selection.main;
  view.dispatch({ changes: { from, to, insert: text }, userEvent: "input.type" });
}

describe("select all behind the page header", () => {
  it("takes the body only, so that typing and a format key leave the preamble and the end", () => {
    const view = editor();
    selectDocumentBody(view);
    expect(selected(view)).toBe(BODY);
    typeOverSelection(view, "Q");
    expect(view.state.doc.toString()).toBe(DOC.replace(BODY, "Q"));

    const bold = editor();
    selectDocumentBody(bold);
    toggleFormatCommand("textbf")(bold);
    expect(bold.state.doc.toString()).toBe(DOC.replace(BODY, `\\textbf{${BODY}}`));
  });

  it("keeps every selection of the writer's out of the hidden preamble", () => {
    const view = editor();
    selectAll(view);
    expect(view.state.selection.main.from).toBe(DOC.indexOf("First"));
    view.dispatch({ selection: { anchor: DOC.indexOf("Second"), head: 3 }, userEvent: "select" });
    expect(selected(view)).toBe("First words.\n\n");
  });

  it("keeps a selection to the file's end before the hidden `\\end{document}`, the preamble hidden or opened", () => {
    for (const opened of [false, true]) {
      const view = editor();
      if (opened) view.dispatch({ effects: showPreamble.of("chosen") });
      const start = opened ? 0 : DOC.indexOf("First");
      view.dispatch({ selection: { anchor: start, head: DOC.length }, userEvent: "select" });
      expect(selected(view)).toBe(DOC.slice(start, DOC.indexOf(BODY) + BODY.length));
      typeOverSelection(view, "Q");
      expect(view.state.doc.toString()).toMatch(/^(?:[^]*\n)?Q\n\\end\{document\}\n% after\n$/);

      // A cursor sent past the end stops on `\end{document}`, as the arrows stop there.
      const cursor = editor();
      if (opened) cursor.dispatch({ effects: showPreamble.of("chosen") });
      cursor.dispatch({ selection: { anchor: DOC.length }, userEvent: "select" });
      expect(cursor.state.selection.main.head).toBe(DOC.indexOf("\\end{document}"));

      const bold = editor();
      if (opened) bold.dispatch({ effects: showPreamble.of("chosen") });
      const last = DOC.indexOf("paragraph.");
      bold.dispatch({ selection: { anchor: DOC.length, head: last }, userEvent: "select" });
      toggleFormatCommand("textbf")(bold);
      expect(bold.state.doc.toString()).toBe(DOC.replace("paragraph.", "\\textbf{paragraph.}"));
    }
  });

  it("takes the preamble in too once it is opened, and the whole of a file without one", () => {
    const view = editor();
    view.dispatch({ effects: showPreamble.of("chosen") });
    selectDocumentBody(view);
    expect(selected(view)).toBe(DOC.slice(0, DOC.indexOf(BODY) + BODY.length));

    const chapter = editor(BODY, "chapter.tex");
    expect(selectDocumentBody(chapter)).toBe(false);
  });

  it("keeps a cursor sent between two ends of the document on the first, where TeX stops", () => {
    const doc = `${PREAMBLE}\\begin{document}\nWords.\n\\end{document}\nNot printed.\n\\end{document}\n`;
    const view = editor(doc);
    view.dispatch({ selection: { anchor: doc.indexOf("printed") }, userEvent: "select" });
    expect(view.state.selection.main.head).toBe(doc.indexOf("\\end{document}"));
  });

  it("ends before a closing command written behind the text", () => {
    const doc = `${PREAMBLE}\\begin{document}\nOnly words.\\end{document}`;
    const view = editor(doc);
    selectDocumentBody(view);
    expect(selected(view)).toBe("Only words.");
  });
});

it("works out the state of a typed key once, though completion adds to its transaction", () => {
  let workedOut = 0;
  const counted = StateField.define({ create: () => null, update: () => void workedOut++ });
  const setup = fileSetup.of({ path: "main.tex", root: "main.tex", mode: "blocks", nested: false });
  const view = new EditorView({
    doc: DOC,
    selection: { anchor: DOC.indexOf("First") },
    extensions: [setup, preambleState, pageHeader(), bodySelection(), completion([]), counted],
  });
  onTestFinished(() => view.destroy());
  workedOut = 0;
  view.dispatch({ ...view.state.replaceSelection("a"), userEvent: "input.type" });
  expect(workedOut).toBe(1);
});
