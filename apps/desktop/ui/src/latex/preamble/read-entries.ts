import { skipBlanks } from "../scan/characters";
import { readDefinitionAt } from "../scan/definitions";
import { splitParts } from "../scan/lists";
import type { Range } from "../scan/ranges";
import type { Argument, ControlSequence, Scanner } from "../scan/scanner";
import {
  type CommaList,
  type DocumentClass,
  MACRO_KINDS,
  type PackageCommand,
  type PreambleMacro,
} from "./model";

const contentOf = (argument: Argument): Range => ({
  from: argument.contentFrom,
  to: argument.contentTo,
});

function readList(argument: Argument): CommaList {
  const parts = splitParts(argument.code, ",", argument.contentFrom).filter((part) => part.text);
  const items = parts.map(({ from, to, text }) => ({ from, to, value: text }));
  return { ...contentOf(argument), items };
}

function readLoading(scanner: Scanner, start: ControlSequence, managed: boolean) {
  const read = scanner.arguments(start.to, "om");
  if (!read) return null;
  const release = scanner.code[skipBlanks(scanner.text, read.to)] === "[";
  const to = (release ? scanner.option(read.to)?.to : null) ?? read.to;
  const options = read.options[0] && readList(read.options[0]);
  return {
    entry: { from: start.from, to, commandEnd: start.to, options, managed },
    names: readList(read.args[0]),
    tail: scanner.text.slice(read.to, to),
  };
}

export function readClassAt(
  scanner: Scanner,
  start: ControlSequence,
  managed: boolean,
): DocumentClass | null {
  const read = start.name === "documentclass" && readLoading(scanner, start, managed);
  if (!read) return null;
  const { from, items } = read.names;
  const nameSpan = { from: items.at(0)?.from ?? from, to: items.at(-1)?.to ?? from };
  return { ...read.entry, name: scanner.code.slice(nameSpan.from, nameSpan.to), nameSpan };
}

export function readPackageCommandAt(
  scanner: Scanner,
  start: ControlSequence,
  managed: boolean,
): PackageCommand | null {
  if (start.name !== "usepackage" && start.name !== "RequirePackage") return null;
  const read = readLoading(scanner, start, managed);
  if (!read?.names.items.length) return null;
  return { ...read.entry, command: start.name, names: read.names, tail: read.tail };
}

export function readMacroAt(scanner: Scanner, start: ControlSequence): PreambleMacro | null {
  const kind = MACRO_KINDS.find((name) => name === start.name);
  const site = kind && readDefinitionAt(scanner, start);
  if (!site || !/^[a-zA-Z]+$/.test(site.name)) return null;
  const name = `\\${site.name}`;
  const nameOffset = scanner.code.slice(site.nameRange.from, site.nameRange.to).indexOf(name);
  const count = scanner.option(site.nameRange.to);
  if (nameOffset < 0 || (count && !/^\s*\d\s*$/.test(count.code))) return null;
  const nameFrom = site.nameRange.from + nameOffset;
  return {
    from: site.from,
    to: site.to,
    kind,
    star: site.star,
    kindSpan: { from: start.from + 1, to: start.to },
    name,
    nameSpan: { from: nameFrom, to: nameFrom + name.length },
    nameEnd: site.nameRange.to,
    args: site.arity,
    argsSpan: count && { from: count.from, to: site.headEnd },
    optional: site.optional,
    definition: site.bodies[0].text,
    definitionSpan: contentOf(site.bodies[0]),
    managed: false,
  };
}
