/**
 * Visual mode sets the rest of a line after its one `\hfill` against the right margin, as in
 * "Name \hfill 2024".
 */
import type { Range as Placed, Text } from "@codemirror/state";
import { Decoration } from "@codemirror/view";
import { commentStart } from "@/latex/scan/comments";
import type { VisualItem } from "@/latex/visual/items";

const PUSH = Decoration.mark({ class: "cm-visual-hfill-push" });
const LINE = Decoration.line({ class: "cm-visual-hfill-line" });

/** The rest of each line after its only `\hfill`, when text follows it there. */
function rests(
  doc: Text,
  items: readonly VisualItem[],
): { line: number; from: number; to: number }[] {
  const fills = new Map<number, VisualItem[]>();
  for (const item of items) {
    if (item.kind !== "layout" || item.effect !== "hfill") continue;
    const { number } = doc.lineAt(item.from);
    fills.set(number, [...(fills.get(number) ?? []), item]);
  }
  const found = [];
  for (const [number, [fill, ...others]] of fills) {
    const line = doc.line(number);
    if (others.length > 0 || fill.to > line.to) continue;
    const rest = doc.sliceString(fill.to, line.to);
    const comment = commentStart(rest);
    const text = (comment < 0 ? rest : rest.slice(0, comment)).trimEnd();
    if (text.trim()) found.push({ line: line.from, from: fill.to, to: fill.to + text.length });
  }
  return found;
}

/**
 * `decorations` with the rests pushed right. Marks over a rest are dropped, since a mark that
 * crossed its edge would split it into pieces that float one by one.
 */
export function pushRight(
  doc: Text,
  items: readonly VisualItem[],
  decorations: readonly Placed<Decoration>[],
): Placed<Decoration>[] {
  const pushed = rests(doc, items);
  if (pushed.length === 0) return [...decorations];
  const kept = decorations.filter(
    ({ from, to, value }) =>
      value.point || !pushed.some((rest) => from < rest.to && to > rest.from),
  );
  for (const rest of pushed) kept.push(LINE.range(rest.line), PUSH.range(rest.from, rest.to));
  return kept;
}
