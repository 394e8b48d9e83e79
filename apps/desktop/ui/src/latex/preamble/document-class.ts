import { isBalanced, isOptionText } from "./checks";
import { edited, removeListItem, writeOptions } from "./entry-edits";
import type { DocumentClass, Preamble } from "./model";

const LEADING_COMMENTS = /^(?:[ \t]*%[^\n]*\n)*/;

function ownClass({ documentClass }: Preamble): DocumentClass | null {
  return documentClass?.managed ? null : documentClass;
}

export function setClass(model: Preamble, name: string): string {
  const insert = name.trim();
  if (!insert || !isBalanced(insert) || model.documentClass?.managed) return model.source;
  if (model.documentClass) return edited(model, { ...model.documentClass.nameSpan, insert });
  const from = LEADING_COMMENTS.exec(model.source.slice(0, model.managed?.from))?.[0].length ?? 0;
  return edited(model, { from, insert: `\\documentclass{${insert}}\n` });
}

/** Appends an option, spaced like the two before it. */
export function addClassOption(model: Preamble, option: string): string {
  const documentClass = ownClass(model);
  const value = option.trim();
  if (!documentClass || !value || !isOptionText(value)) return model.source;
  const { options } = documentClass;
  if (!options) return writeOptions(model, documentClass, value);
  const last = options.items.at(-1);
  if (!last) return edited(model, { from: options.from, insert: value });
  const gap = model.source.slice(options.items.at(-2)?.to ?? last.from, last.from);
  return edited(model, { from: last.to, insert: (gap.trim() === "," ? gap : ",") + value });
}

export function removeClassOption(model: Preamble, index: number): string {
  const documentClass = ownClass(model);
  if (!documentClass?.options?.items[index]) return model.source;
  if (documentClass.options.items.length === 1) return writeOptions(model, documentClass, "");
  return removeListItem(model, documentClass.options, index);
}

/** An empty `value` removes the option. */
export function changeClassOption(model: Preamble, index: number, value: string): string {
  const insert = value.trim();
  if (!insert) return removeClassOption(model, index);
  const item = ownClass(model)?.options?.items[index];
  if (!item || !isOptionText(insert)) return model.source;
  return edited(model, { from: item.from, to: item.to, insert });
}
