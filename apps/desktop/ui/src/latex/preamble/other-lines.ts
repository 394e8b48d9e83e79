import { edited, removeEntry } from "./entry-edits";
import type { OtherRun, Preamble } from "./model";

/** Replaces a run of other lines; a blank `text` removes it. */
export function setOther(model: Preamble, index: number, text: string): string {
  const run = model.other[index] as OtherRun | undefined;
  if (!run) return model.source;
  const insert = text.trimEnd();
  return insert ? edited(model, { from: run.from, to: run.to, insert }) : removeEntry(model, run);
}
