import { RangeSetBuilder, type Extension, type Text } from "@codemirror/state";
import { Decoration, EditorView, type DecorationSet } from "@codemirror/view";

const dimmed = Decoration.line({ class: "cm-dimmed" });

/** The first and last line of the paragraph at `position`. A blank line is a paragraph of its own. */
function paragraphLines(doc: Text, position: number): { first: number; last: number } {
  const hasText = (line: number) =>
    line >= 1 && line <= doc.lines && /\S/.test(doc.line(line).text);
  let first = doc.lineAt(position).number;
  let last = first;
  if (hasText(first)) {
    while (hasText(first - 1)) first--;
    while (hasText(last + 1)) last++;
  }
  return { first, last };
}

function dimOtherParagraphs({ state: { doc, selection }, viewport }: EditorView): DecorationSet {
  const { first, last } = paragraphLines(doc, selection.main.head);
  const lines = new RangeSetBuilder<Decoration>();
  const lastVisible = doc.lineAt(viewport.to).number;
  for (let number = doc.lineAt(viewport.from).number; number <= lastVisible; number++) {
    const { from } = doc.line(number);
    if (number < first || number > last) lines.add(from, from, dimmed);
  }
  return lines.finish();
}

/** Gives the visible lines outside the cursor's paragraph the class `cm-dimmed`. */
export function focusDimming(on: boolean): Extension {
  return on ? EditorView.decorations.of(dimOtherParagraphs) : [];
}
