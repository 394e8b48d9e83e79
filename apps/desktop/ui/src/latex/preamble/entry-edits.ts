// The edits that the class, the packages and the macros have in common.

import { applyChanges, type Change, removeWithLine } from "../scan/changes";
import { skipBlanks } from "../scan/characters";
import { blankComments, commentStart } from "../scan/comments";
import { lineEnd, withLineIfAlone } from "../scan/lines";
import type { Range } from "../scan/ranges";
import type { CommaList, LoadingCommand, Preamble } from "./model";

export function edited(model: Preamble, ...changes: Change[]): string {
  return applyChanges(model.source, changes);
}

export function appendLine(source: string, line: string): string {
  return `${source}${source === "" || source.endsWith("\n") ? "" : "\n"}${line}\n`;
}

/** Adds `line` below the first of `anchors` that is there, else below what loads the class. */
export function addLineBelow(model: Preamble, anchors: (Range | undefined)[], line: string) {
  const classFrom = model.documentClass?.from ?? 0;
  // Most commands are an error before `\documentclass`, where `\RequirePackage` may well stand.
  const own = anchors.find((anchor) => anchor && anchor.from >= classFrom);
  const anchor = own ?? model.managed ?? model.documentClass;
  if (!anchor) return appendLine(model.source, line);
  return edited(model, { from: lineEnd(model.source, anchor.to), insert: `\n${line}` });
}

export function lastOwnPackageCommand(model: Preamble): Range | undefined {
  return model.commands.findLast((command) => !command.managed);
}

/** Removes an entry with its lines, or with the blanks after it when it shares them. */
export function removeEntry(model: Preamble, entry: Range): string {
  const { source } = model;
  const { from, to } = withLineIfAlone(source, entry);
  if (source[to - 1] === "\n") return edited(model, { from, to });
  const endsText = to === source.length && source[from - 1] === "\n";
  return edited(model, { from: endsText ? from - 1 : from, to: skipBlanks(source, to) });
}

/** Removes one of several items with a comma next to it. Comments between the items stay. */
export function removeListItem(model: Preamble, { items }: CommaList, index: number): string {
  const { source } = model;
  const item = items[index];
  const between = (left: number) => source.slice(items[left].to, items[left + 1].from);
  if (commentStart(between(Math.max(0, index - 1))) < 0) {
    const from = index === 0 ? item.from : items[index - 1].to;
    return edited(model, { from, to: index === 0 ? items[1].from : item.to });
  }
  const left = Math.min(index, items.length - 2);
  const comma = items[left].to + blankComments(between(left)).indexOf(",");
  if (comma !== item.to) {
    return edited(model, removeWithLine(source, item), { from: comma, to: comma + 1 });
  }
  return edited(model, removeWithLine(source, { from: item.from, to: comma + 1 }));
}

/** Gives the command these options; without any it loses its brackets. */
export function writeOptions(model: Preamble, command: LoadingCommand, options: string): string {
  const insert = options && `[${options}]`;
  if (!command.options) return edited(model, { from: command.commandEnd, insert });
  return edited(model, { from: command.options.from - 1, to: command.options.to + 1, insert });
}
