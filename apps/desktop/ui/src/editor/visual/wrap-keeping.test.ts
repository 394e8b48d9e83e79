// @vitest-environment jsdom
import { runScopeHandlers, type EditorView } from "@codemirror/view";
import { openEditor } from "@test/editor";
import { describe, expect, it } from "vitest";

const wrap = (body: string) =>
  `\\documentclass{article}\n\\begin{document}\n${body}\n\\end{document}\n`;

async function open(body: string) {
  const { editor, type } = await openEditor({ "main.tex": wrap(body) }, "visual");
  const { view } = editor;
  view.focus();
  const at = (needle: string) => view.state.doc.toString().indexOf(needle);
  return { view, at, type, text: wrap(body) };
}

function press(view: EditorView, key: string): boolean {
  return runScopeHandlers(view, new KeyboardEvent("keydown", { key }), "editor");
}

describe("editing around hidden markup", () => {
  it("types a selection from inside a bold word over plain text into the bold run", async () => {
    const { view, at, type, text } = await open("A \\textbf{bold} plain text.");
    view.dispatch({ selection: { anchor: at("ld}"), head: at(" text") } });
    type("X");
    expect(view.state.doc.toString()).toBe(text.replace("\\textbf{bold} plain", "\\textbf{boX}"));
    expect(view.state.selection.main.head).toBe(at("X}") + 1);
  });

  it("starts only a new line inside an argument that began on the line before", async () => {
    const { view, at, text } = await open("Some \\textbf{strong\nwords here} end.");
    view.dispatch({ selection: { anchor: at(" here") } });
    expect(press(view, "Enter")).toBe(true);
    expect(view.state.doc.toString()).toBe(text.replace("words here", "words\n here"));
  });

  it("starts a new paragraph in plain text, and splits a heading", async () => {
    const { view, at, text } = await open("\\section{Intro words}\nPlain text.");
    view.dispatch({ selection: { anchor: at(" text") } });
    press(view, "Enter");
    expect(view.state.doc.toString()).toBe(text.replace("Plain text", "Plain\n\n text"));
    view.dispatch({ selection: { anchor: at(" words") } });
    press(view, "Enter");
    expect(view.state.doc.toString()).toContain("\\section{Intro}\n words\nPlain");
  });

  it.each([
    ["the start of its title", "{Title}", 1, "Words. \n\\section{Title}\\label{sec:t} more."],
    ["the end of its title", "{Title}", 6, "Words. \\section{Title}\\label{sec:t}\n more."],
  ])(
    "breaks the line just beside a heading at %s, keeping its label",
    async (_, needle, offset, body) => {
      const { view, at, text } = await open("Words. \\section{Title}\\label{sec:t} more.");
      view.dispatch({ selection: { anchor: at(needle) + offset } });
      expect(press(view, "Enter")).toBe(true);
      expect(view.state.doc.toString()).toBe(text.replace(/Words[^\n]*/, body));
    },
  );
});

describe("Enter at the end of a heading's title in Blocks mode", () => {
  it("ends the heading and starts the next line after it and its label", async () => {
    const body = "\\subsection{Heading two}\\label{sec:two}";
    const { editor, type } = await openEditor({ "main.tex": wrap(body) }, "blocks");
    const { view } = editor;
    view.focus();
    view.dispatch({ selection: { anchor: wrap(body).indexOf("two}") + 3 } });
    expect(press(view, "Enter")).toBe(true);
    type("Next line");
    expect(view.state.doc.toString()).toBe(wrap(`${body}\nNext line`));
  });
});
