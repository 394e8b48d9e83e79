// @vitest-environment jsdom
import { runScopeHandlers } from "@codemirror/view";
import { openEditor } from "@test/editor";
import { describe, expect, it } from "vitest";
import { loadTypesetter } from "@/kit/math/draw-math";

const paper = (line: string) =>
  `\\documentclass{article}\n\\begin{document}\n${line}\n\\end{document}\n`;

/** Presses `keys` at the `|` of `line`; answers the line, with the cursor, and the selected text. */
async function pressKeys(line: string, keys: readonly string[]) {
  await loadTypesetter();
  const at = line.indexOf("|");
  const text = paper(line.replace("|", ""));
  const { editor } = await openEditor({ "main.tex": text }, "visual");
  const { view } = editor;
  view.focus();
  const start = text.indexOf("\\begin{document}\n") + "\\begin{document}\n".length;
  view.dispatch({ selection: { anchor: start + at } });
  for (const key of keys) {
    const shiftKey = key.startsWith("Shift-");
    const event = new KeyboardEvent("keydown", { key: key.replace("Shift-", ""), shiftKey });
    runScopeHandlers(view, event, "editor");
  }
  const { from, to, head } = view.state.selection.main;
  const { doc } = view.state;
  const lineNow = doc.lineAt(head);
  const cursor =
    lineNow.text.slice(0, head - lineNow.from) + "|" + lineNow.text.slice(head - lineNow.from);
  return { line: from === to ? cursor : lineNow.text, selected: doc.sliceString(from, to) };
}

const pressIn = (line: string, key: string, times: number) =>
  pressKeys(line, Array<string>(times).fill(key));

describe("enter in visual mode", () => {
  it("shows the source of a command that Backspace selected, and deletes nothing", async () => {
    expect(await pressIn("See \\frob{x}| now", "Backspace", 1)).toMatchObject({
      selected: "\\frob{x}",
    });
    const pressed = await pressKeys("See \\frob{x}| now", ["Backspace", "Enter"]);
    expect(pressed).toEqual({ line: "See \\|frob{x} now", selected: "" });
  });
});

describe("the arrow keys, Backspace and Delete in visual mode", () => {
  it.each([
    ["Is |\\textbf{bold} now", "ArrowRight", 1, "Is \\textbf{b|old} now", ""],
    ["Is \\textbf{bold|} now", "ArrowRight", 1, "Is \\textbf{bold} |now", ""],
    ["Is \\textbf{|bold} now", "ArrowLeft", 1, "Is| \\textbf{bold} now", ""],
    ["See |\\cite{k} and", "ArrowRight", 1, "See \\cite{k}| and", ""],
    ["See |\\cite{k} and", "Shift-ArrowRight", 1, "See \\cite{k} and", "\\cite{k}"],
    ["See \\cite{knuth}| now", "Backspace", 1, "See \\cite{knuth} now", "\\cite{knuth}"],
    ["See \\cite{knuth}| now", "Backspace", 2, "See | now", ""],
    ["See |$x^2$ now", "Delete", 1, "See $x^2$ now", "$x^2$"],
    ["Is \\textbf{bold}| now", "Backspace", 1, "Is \\textbf{bol|} now", ""],
    ["Is \\textbf{b}| now", "Backspace", 1, "Is \\textbf{|} now", ""],
    ["Is |\\emph{x} now", "Delete", 1, "Is | now", ""],
    ["Is |\\emph{xy} now", "Delete", 1, "Is |\\emph{y} now", ""],
    ["See~|now", "Backspace", 1, "See|now", ""],
    ["See \\frob{x}| now", "Backspace", 1, "See \\frob{x} now", "\\frob{x}"],
    ["\\section{Title|}\n\n\\subsection{Next}", "ArrowRight", 1, "|\\subsection{Next}", ""],
  ] as const)("%s, %s pressed %i times, gives %s", async (line, key, times, result, selected) => {
    expect(await pressIn(line, key, times)).toEqual({ line: result, selected });
  });
});
