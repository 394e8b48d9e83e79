// @vitest-environment jsdom
import { runScopeHandlers } from "@codemirror/view";
import { openEditor } from "@test/editor";
import { describe, expect, it } from "vitest";
import { loadTypesetter } from "@/kit/math/draw-math";

const paper = (line: string) =>
  `\\documentclass{article}\n\\begin{document}\n${line}\n\\end{document}\n`;

/** Presses `key` at the `|` of `line`, `times` times; answers the line and its selected text. */
async function pressIn(line: string, key: string, times: number) {
  await loadTypesetter();
  const at = line.indexOf("|");
  const text = paper(line.replace("|", ""));
  const { editor } = await openEditor({ "main.tex": text }, "visual");
  const { view } = editor;
  view.focus();
  const start = text.indexOf("\\begin{document}\n") + "\\begin{document}\n".length;
  view.dispatch({ selection: { anchor: start + at } });
  for (let press = 0; press < times; press++)
    runScopeHandlers(
      view,
      new KeyboardEvent("keydown", {
        key: key.replace("Shift-", ""),
        shiftKey: key.startsWith("Shift-"),
      }),
      "editor",
    );
  const { from, to, head } = view.state.selection.main;
  const { doc } = view.state;
  const lineNow = doc.lineAt(head);
  const cursor =
    lineNow.text.slice(0, head - lineNow.from) + "|" + lineNow.text.slice(head - lineNow.from);
  return { line: from === to ? cursor : lineNow.text, selected: doc.sliceString(from, to) };
}

describe("the arrow keys in visual mode", () => {
  it.each([
    ["Is |\\textbf{bold} now", "ArrowRight", 1, "Is \\textbf{b|old} now", ""],
    ["Is \\textbf{bold|} now", "ArrowRight", 1, "Is \\textbf{bold} |now", ""],
    ["Is \\textbf{|bold} now", "ArrowLeft", 1, "Is| \\textbf{bold} now", ""],
    ["See |\\cite{k} and", "ArrowRight", 1, "See \\cite{k}| and", ""],
    ["See |\\cite{k} and", "Shift-ArrowRight", 1, "See \\cite{k} and", "\\cite{k}"],
  ] as const)("%s, %s pressed %i times, gives %s", async (line, key, times, result, selected) => {
    expect(await pressIn(line, key, times)).toEqual({ line: result, selected });
  });
});

describe("deleting in visual mode", () => {
  it.each([
    ["See \\cite{knuth}| now", "Backspace", 1, "See \\cite{knuth} now", "\\cite{knuth}"],
    ["See \\cite{knuth}| now", "Backspace", 2, "See | now", ""],
    ["See |$x^2$ now", "Delete", 1, "See $x^2$ now", "$x^2$"],
    ["Is \\textbf{bold}| now", "Backspace", 1, "Is \\textbf{bol|} now", ""],
    ["Is \\textbf{b}| now", "Backspace", 1, "Is \\textbf{|} now", ""],
    ["Is |\\emph{x} now", "Delete", 1, "Is | now", ""],
    ["Is |\\emph{xy} now", "Delete", 1, "Is |\\emph{y} now", ""],
    ["See~|now", "Backspace", 1, "See|now", ""],
  ] as const)("%s, %s pressed %i times, gives %s", async (line, key, times, result, selected) => {
    expect(await pressIn(line, key, times)).toEqual({ line: result, selected });
  });
});
