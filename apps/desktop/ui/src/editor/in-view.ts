/**
 * The part of a decoration set that lies in the view. Every decoration of the editor is compared
 * with the one before it at every update, at a cost that grows with the widgets and line looks of
 * the whole text; what takes no room of its own is only needed in sight.
 */
import { RangeSetBuilder } from "@codemirror/state";
import type { Decoration, DecorationSet, EditorView } from "@codemirror/view";
import type { Range } from "@/latex/scan/ranges";

const viewed = new WeakMap<DecorationSet, Range & { part: DecorationSet }>();

export function inView(set: DecorationSet, { viewport: { from, to } }: EditorView): DecorationSet {
  const known = viewed.get(set);
  if (known?.from === from && known.to === to) return known.part;
  const builder = new RangeSetBuilder<Decoration>();
  for (const cursor = set.iter(from); cursor.value && cursor.from <= to; cursor.next())
    builder.add(cursor.from, cursor.to, cursor.value);
  const part = builder.finish();
  viewed.set(set, { from, to, part });
  return part;
}
