/** Enter after a line `| Name | Share |` turns it into a table, whose grid takes the focus. */
import { isolateHistory } from "@codemirror/commands";
import { Prec, type EditorState } from "@codemirror/state";
import { keymap, type EditorView } from "@codemirror/view";
import { markdownCells, tableFromRow } from "@/latex/tables/markdown-row";
import { dispatchWithNeeds } from "../preamble-needs";
import { mathAt } from "../source/structure";
import { documentText } from "../source/syntax";
import { renderingOf } from "./field";
import { focusGridAt } from "./painters/table";

const NOT_TEXT = new Set(["code", "math", "table", "comment", "diagram"]);

function indentStep(text: string, line: { from: number; text: string }): string {
  const before = text.slice(Math.max(0, line.from - 4000), line.from);
  return /^\t/m.test(before) || line.text.startsWith("\t") ? "\t" : "  ";
}

function inText(state: EditorState, position: number): boolean {
  const { blocks } = renderingOf(state);
  const around = blocks.filter((block) => block.from <= position && position <= block.to);
  return !around.some((block) => NOT_TEXT.has(block.family)) && !mathAt(state, position);
}

function convertRow(view: EditorView): boolean {
  const { state } = view;
  const { ranges, main } = state.selection;
  if (ranges.length !== 1 || !main.empty || state.readOnly) return false;
  const line = state.doc.lineAt(main.head);
  const cells = main.head === line.to && markdownCells(line.text);
  if (!cells || !inText(state, line.from)) return false;
  const indent = /^[ \t]*/.exec(line.text)![0];
  const insert = tableFromRow(cells, indent, indentStep(documentText(state), line));
  const tabular = insert.lastIndexOf("\n", insert.indexOf("\\begin{tabular}")) + 1;
  const edit = {
    changes: { from: line.from, to: line.to, insert },
    selection: { anchor: line.from + tabular },
    userEvent: "input.markdown",
    annotations: isolateHistory.of("full"),
  };
  dispatchWithNeeds(view, edit, { packages: ["booktabs"] });
  // The cursor stands where the grid is drawn, after what the preamble gained in front of it.
  const grid = view.state.selection.main.head;
  requestAnimationFrame(() => focusGridAt(view, grid, { row: 1, column: 0 }));
  return true;
}

/** The Markdown-like table row of the rich modes. */
export const markdownTable = Prec.high(keymap.of([{ key: "Enter", run: convertRow }]));
