import { StateField, type EditorState } from "@codemirror/state";
import type { LineMark } from "@/latex/document/types";
import { firstRangeAfter, type Range } from "@/latex/scan/ranges";
import { fileSetup, projectData } from "../context";

/** A mark of the document model, on the first character of its line. */
export interface PlacedMark extends Range {
  mark: LineMark;
}

function modelMarks(state: EditorState): readonly LineMark[] | undefined {
  return state.facet(projectData).model?.marks.get(state.facet(fileSetup).path);
}

function placeMarks(state: EditorState): PlacedMark[] {
  return (modelMarks(state) ?? [])
    .filter((mark) => mark.line >= 1 && mark.line <= state.doc.lines)
    .toSorted((a, b) => a.line - b.line)
    .map((mark) => {
      const { from } = state.doc.line(mark.line);
      return { from, to: from + 1, mark };
    });
}

/** The model follows typing at a distance. Until it does, its numbers move with their lines. */
export const lineMarks = StateField.define<readonly PlacedMark[]>({
  create: placeMarks,
  update(marks, { startState, state, changes }) {
    if (modelMarks(startState) !== modelMarks(state)) return placeMarks(state);
    if (changes.empty) return marks;
    return marks.map(({ from: before, mark }) => {
      const from = changes.mapPos(before, 1);
      return { from, to: from + 1, mark };
    });
  },
});

/** The marks of the lines in `range`. */
export function marksIn(state: EditorState, { from, to }: Range): readonly PlacedMark[] {
  const marks = state.field(lineMarks);
  return marks.slice(firstRangeAfter(marks, from), firstRangeAfter(marks, to + 1));
}
