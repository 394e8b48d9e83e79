// @vitest-environment jsdom
import { EditorView, runScopeHandlers } from "@codemirror/view";
import { openEditor } from "@test/editor";
import { describe, expect, it } from "vitest";

const paper = (body: string) =>
  `\\documentclass{article}\n\\begin{document}\nFirst.\n\n${body}\n\\end{document}\n`;

function press(view: EditorView, key: string): void {
  const event = new KeyboardEvent("keydown", { key, code: key, bubbles: true, cancelable: true });
  if (!runScopeHandlers(view, event, "editor")) view.contentDOM.dispatchEvent(event);
}

/** The body, the key, where it is pressed ("|"), and the body after it, again with the cursor. */
const JOINS = [
  {
    mode: "blocks",
    key: "Backspace",
    body: "\\noindent\n|Last words.",
    joined: "\\noindent |Last words.",
  },
  {
    mode: "blocks",
    key: "Delete",
    body: "\\noindent|\nLast words.",
    joined: "\\noindent |Last words.",
  },
  { mode: "blocks", key: "Backspace", body: "\\TeX\n|and more.", joined: "\\TeX |and more." },
  {
    mode: "visual",
    key: "Backspace",
    body: "Typeset with \\LaTeX\n% a remark\n|and more.",
    joined: "Typeset with \\LaTeX |and more.\n% a remark",
  },
  // Nothing to keep apart: a line of words, a command's braces, an escaped backslash.
  {
    mode: "blocks",
    key: "Backspace",
    body: "Some words\n|Last words.",
    joined: "Some words|Last words.",
  },
  {
    mode: "blocks",
    key: "Backspace",
    body: "\\emph{x}\n|Last words.",
    joined: "\\emph{x}|Last words.",
  },
  {
    mode: "blocks",
    key: "Backspace",
    body: "\\noindent\n|{Last} words.",
    joined: "\\noindent|{Last} words.",
  },
] as const;

describe("a key that joins a line ending in a command's name to the words after it", () => {
  it.each(JOINS)("$mode: $key in $body", async ({ mode, key, body, joined }) => {
    const text = paper(body.replace("|", ""));
    const { editor } = await openEditor({ "main.tex": text }, mode);
    const { view } = editor;
    view.focus();
    const start = text.indexOf(body.replace("|", "").split("\n")[0]);
    view.dispatch({ selection: { anchor: start + body.indexOf("|") } });
    press(view, key);
    const now = view.state.doc.toString();
    const head = view.state.selection.main.head;
    const shown = `${now.slice(0, head)}|${now.slice(head)}`;
    expect(shown).toBe(paper(joined));
  });
});
