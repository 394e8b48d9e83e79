// How Blocks mode quiets a command that it draws as nothing else.

import { commandNameAt, skipBlanks } from "../scan/characters";
import { readDefinitionAt } from "../scan/definitions";
import type { Range } from "../scan/ranges";
import { Scanner } from "../scan/scanner";
import { SHOWN_ARGUMENTS } from "./group-counts";

export interface QuietMarkup {
  /** The command's name, drawn as `text`. */
  sign: Range & { text: string };
  hidden: Range[];
}

/** Stands for a command's name. */
export const DOT = "∙";
/** Stands for `\\`. */
export const LINE_BREAK = "↵";

/** The tests that compare the commands after them, and how many they compare. */
const TESTED_COMMANDS = new Map([
  ["ifcase", 1],
  ["ifnum", 1],
  ["ifdefined", 1],
  ["ifx", 2],
]);

/**
 * Where the commands end that the test at the start of `source` compares, as in `\ifnum\mode`;
 * null when `source` starts with no such test or nothing follows it.
 */
export function testedEnd(source: string): number | null {
  const name = commandNameAt(source, 0);
  let end: number | null = null;
  let at = 1 + (name?.length ?? 0);
  for (let left = TESTED_COMMANDS.get(name ?? "") ?? 0; left > 0; left--) {
    const start = skipBlanks(source, at);
    const tested = commandNameAt(source, start);
    if (!tested) break;
    at = end = start + 1 + tested.length;
  }
  return end;
}

function braces({ from, to }: Range): Range[] {
  return [
    { from, to: from + 1 },
    { from: to - 1, to },
  ];
}

/** Whether `source` starts with a definition, which reads well only as it is written. */
function isDefinition(scanner: Scanner, name: string): boolean {
  return readDefinitionAt(scanner, { name, from: 0, to: 1 + name.length }) !== null;
}

/**
 * The pieces of the command at the start of `source`, positions within it: its name becomes a
 * dot, or "↵" for `\\` with its option. The braces go from the arguments of commands that say
 * something, such as `\setcounter{page}{3}`. A test's compared commands go with its name, as in
 * `\ifnum\mode`. One blank after the command goes too. Null for a text that doesn't start with a
 * command's name, and for a definition, which shows as it is written.
 */
export function quietMarkup(source: string): QuietMarkup | null {
  const scanner = new Scanner(source);
  if (source.startsWith("\\\\")) {
    const star = Number(source[2] === "*");
    const to = scanner.option(2 + star)?.to ?? 2 + star;
    return withBlank(source, { sign: { from: 0, to, text: LINE_BREAK }, hidden: [] }, to);
  }
  const name = commandNameAt(source, 0);
  if (!name || !/^[a-zA-Z@]/.test(name)) return null;
  const nameEnd = 1 + name.length + Number(source[1 + name.length] === "*");
  const sign = { from: 0, to: nameEnd, text: DOT };
  const tested = testedEnd(source);
  if (tested !== null)
    return withBlank(source, { sign, hidden: [{ from: nameEnd, to: tested }] }, tested);
  // A name without its backslash beside its value, as `∙modeO`, would read as words.
  if (isDefinition(scanner, name)) return null;
  const shown = SHOWN_ARGUMENTS.get(name);
  const read = shown ? scanner.arguments(nameEnd, `oo${"m".repeat(shown)}`) : null;
  if (!read) return withBlank(source, { sign, hidden: [] }, nameEnd);
  return withBlank(source, { sign, hidden: read.args.flatMap(braces) }, read.to);
}

/** A conditional word, which hides what follows it. */
const CONDITIONAL_WORD = /^\\(?:if[a-zA-Z@]*|or|else|fi)(?![a-zA-Z@])/;
/** A command with a name of letters; or one of another sign, such as `\\`, which stays. */
const COMMAND = /\\(?:([a-zA-Z@]+)|.)/gs;

function endOf({ sign, hidden }: QuietMarkup): number {
  return Math.max(sign.to, ...hidden.map((range) => range.to));
}

/**
 * The pieces of the command at the start of `source`, as `quietMarkup` gives them, and when it is
 * a conditional word, those of every command after it: a stretch that a conditional hides holds
 * its other words and the markup of its branches, which are quieted as the words are.
 */
export function quietPieces(source: string): QuietMarkup[] {
  const first = quietMarkup(source);
  if (!first) return [];
  const pieces = [first];
  if (!CONDITIONAL_WORD.test(source)) return pieces;
  COMMAND.lastIndex = endOf(first);
  for (let match = COMMAND.exec(source); match; match = COMMAND.exec(source)) {
    const found = match[1] === undefined ? null : quietMarkup(source.slice(match.index));
    if (!found) continue;
    const shift = ({ from, to }: Range) => ({ from: from + match.index, to: to + match.index });
    const piece = {
      sign: { ...found.sign, ...shift(found.sign) },
      hidden: found.hidden.map(shift),
    };
    pieces.push(piece);
    COMMAND.lastIndex = endOf(piece);
  }
  return pieces;
}

function withBlank(source: string, pieces: QuietMarkup, end: number): QuietMarkup {
  if (source[end] === " " || source[end] === "\t") pieces.hidden.push({ from: end, to: end + 1 });
  return pieces;
}
