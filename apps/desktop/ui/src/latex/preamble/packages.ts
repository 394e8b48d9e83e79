import type { Change } from "../scan/changes";
import { skipBlanks } from "../scan/characters";
import { findComments } from "../scan/comments";
import { lineStart } from "../scan/lines";
import type { Range } from "../scan/ranges";
import { isBalanced, isOptionText } from "./checks";
import {
  addLineBelow,
  edited,
  lastOwnPackageCommand,
  removeEntry,
  removeListItem,
  writeOptions,
} from "./entry-edits";
import type { Package, PackageCommand, Preamble } from "./model";
import { parsePreamble } from "./read";

export interface PackageUse {
  name: string;
  options?: string;
}

export function usePackageLine(name: string, options = ""): string {
  return `\\usepackage${options && `[${options}]`}{${name}}`;
}

function ownPackage(model: Preamble, index: number): Package | null {
  const entry = model.packages[index] as Package | undefined;
  return entry && !entry.managed ? entry : null;
}

function commandOf(model: Preamble, index: number): PackageCommand {
  return model.commands[model.packages[index].command];
}

export function addPackage(model: Preamble, name: string, options = ""): string {
  const [wanted, settings] = [name.trim(), options.trim()];
  if (!wanted || !isBalanced(wanted) || !isOptionText(settings)) return model.source;
  return addLineBelow(model, [lastOwnPackageCommand(model)], usePackageLine(wanted, settings));
}

export function removePackage(model: Preamble, index: number): string {
  const entry = ownPackage(model, index);
  if (!entry) return model.source;
  const command = commandOf(model, index);
  if (command.names.items.length === 1) return removeEntry(model, command);
  return removeListItem(model, command.names, entry.index);
}

/** Ends the command after the name at `left` and starts a copy of it for the names that follow. */
function cutAfter({ source }: Preamble, command: PackageCommand, left: number): Change {
  const { names } = command;
  const gap = { from: names.items[left].to, to: names.items[left + 1].from };
  const between = source.slice(gap.from, gap.to);
  const comments = findComments(between).map(({ from, to }) => ` ${between.slice(from, to)}`);
  const start = lineStart(source, command.from);
  const indent = source.slice(start, skipBlanks(source, start));
  const head = source.slice(command.from, names.from);
  return { ...gap, insert: `}${command.tail}${comments.join("")}\n${indent}${head}` };
}

/** The model in which the package has a command to itself. The packages keep their indices. */
function splitOut(model: Preamble, index: number): Preamble {
  const command = commandOf(model, index);
  const place = model.packages[index].index;
  const cuts = [place - 1, place].filter((at) => at >= 0 && at < command.names.items.length - 1);
  if (cuts.length === 0) return model;
  return parsePreamble(edited(model, ...cuts.map((left) => cutAfter(model, command, left))));
}

export function setPackageOptions(model: Preamble, index: number, options: string): string {
  const entry = ownPackage(model, index);
  const wanted = options.trim();
  if (!entry || wanted === entry.options || !isOptionText(wanted)) return model.source;
  const split = splitOut(model, index);
  return writeOptions(split, commandOf(split, index), wanted);
}

function swapRanges(model: Preamble, first: Range, second: Range): Preamble {
  const moved = ({ from, to }: Range, other: Range) => ({
    from,
    to,
    insert: model.source.slice(other.from, other.to),
  });
  return parsePreamble(edited(model, moved(first, second), moved(second, first)));
}

function swapPackages(model: Preamble, first: number, second: number): Preamble | null {
  const [one, other] = [ownPackage(model, first), ownPackage(model, second)];
  if (!one || !other) return null;
  if (one.command === other.command) return swapRanges(model, one, other);
  const split = splitOut(splitOut(model, first), second);
  return swapRanges(split, commandOf(split, first), commandOf(split, second));
}

/** Moves a package towards the place `to`, as far as it gets without passing a managed one. */
export function movePackage(model: Preamble, from: number, to: number): string {
  const step = Math.sign(to - from);
  let moved = model;
  for (let index = from; index !== to; index += step) {
    const swapped = swapPackages(moved, index, index + step);
    if (!swapped) break;
    moved = swapped;
  }
  return moved.source;
}
