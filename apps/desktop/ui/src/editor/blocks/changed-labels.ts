// A build mostly brings new printed numbers of labels and nothing else. Only the blocks whose
// text names one of the labels whose number changed draw differently.

import { sameValue } from "@/kit/same-value";
import type { Block } from "@/latex/blocks/block";
import type { Range } from "@/latex/scan/ranges";
import type { ProjectData } from "../context";

/**
 * The labels whose printed number differs from `before` to `after`, when nothing else of the
 * project's data differs; null when something else does, or when a macro refers to such a label,
 * since a block then shows its number without naming it.
 */
export function changedLabels(before: ProjectData, after: ProjectData): Set<string> | null {
  const keys = Object.keys(after) as (keyof ProjectData)[];
  const others = keys.filter((key) => key !== "labels");
  if (others.some((key) => before[key] !== after[key] && !sameValue(before[key], after[key])))
    return null;
  const changed = new Set<string>();
  for (const [label, number] of after.labels) {
    if (before.labels.get(label) !== number) changed.add(label);
  }
  for (const label of before.labels.keys()) if (!after.labels.has(label)) changed.add(label);
  const bodies = [
    ...[...after.definitions.values()].map(({ body }) => body),
    ...Object.values(after.macros),
  ];
  const labels = [...changed];
  const inMacro = bodies.some((body) => labels.some((label) => body.includes(label)));
  return inMacro ? null : changed;
}

const SPECIAL = /[.*+?^${}()|[\]\\]/g;

/** Finds text that holds one of `labels`, which must not be empty. */
function naming(labels: ReadonlySet<string>): RegExp {
  return new RegExp([...labels].map((label) => label.replace(SPECIAL, "\\$&")).join("|"));
}

/** Whether `text` holds one of `labels`, so that what is drawn of it may show a new number. */
export function namesAny(text: string, labels: ReadonlySet<string>): boolean {
  return labels.size > 0 && naming(labels).test(text);
}

/** The outermost blocks whose text holds one of `labels`, in the order of the text. */
export function blocksNaming(
  blocks: readonly Block[],
  text: string,
  labels: ReadonlySet<string>,
): Range[] {
  if (labels.size === 0) return [];
  const named = naming(labels);
  return blocks
    .filter((block) => block.parent < 0 && named.test(text.slice(block.from, block.to)))
    .map(({ from, to }) => ({ from, to }));
}
