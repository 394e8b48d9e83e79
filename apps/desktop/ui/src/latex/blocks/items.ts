import { skipBlanks, skipBlanksBack } from "../scan/characters";
import { endsLine, lineEnd, startsLine } from "../scan/lines";
import type { Scanner } from "../scan/scanner";
import { type Block, type BlockItem, spanOf } from "./block";
import { listMarkers } from "./list-markers";
import { ownLine } from "./source-lines";
import type { Construct } from "./structure";

/** The commands named `name` that start a line of `parent`, outside its nested environments. */
function itemCommands(text: string, parent: Construct, name: string): Construct[] {
  const found: Construct[] = [];
  const search = ({ children }: Construct) => {
    for (const child of children) {
      if (child.kind === "group") search(child);
      else if (child.kind === "command" && child.name === name) found.push(child);
    }
  };
  search(parent);
  return found.filter((command) => startsLine(text, command.from));
}

/** `level` counts the enclosing lists of the same kind. */
export function readListItems(
  scanner: Scanner,
  node: Construct,
  list: Block,
  level: number,
): BlockItem[] {
  const { text } = scanner;
  const markerOf = listMarkers(list.name, level, list.option?.text);
  let counted = 0;
  return itemCommands(text, node, "item").map((command) => {
    const option = text[skipBlanks(text, command.to)] === "[" ? scanner.option(command.to) : null;
    const term = option && option.to <= lineEnd(text, command.to) ? option : null;
    // TeX doesn't count an item that brings its own label.
    const number = term ? counted + 1 : ++counted;
    return {
      line: skipBlanksBack(text, command.from),
      content: skipBlanks(text, term?.to ?? command.to),
      term: spanOf(term),
      marker: markerOf(number),
      key: null,
    };
  });
}

export function readReferenceItems(scanner: Scanner, node: Construct, list: Block): BlockItem[] {
  const { text } = scanner;
  const commands = itemCommands(text, node, "bibitem").flatMap(
    (start) => scanner.command(start, "om") ?? [],
  );
  return commands.map(({ from, to, options: [label], args: [key] }, index) => {
    const nextLine = lineEnd(text, to) + 1;
    const textFollowsBelow = endsLine(text, to) && nextLine <= list.bodyTo;
    return {
      line: skipBlanksBack(text, from),
      content: skipBlanks(text, textFollowsBelow ? nextLine : to),
      term: spanOf(label),
      marker: `[${label?.text ?? index + 1}]`,
      key: spanOf(key),
    };
  });
}

/** The item of an `\acro` or `\nomenclature` that has its line to itself. */
export function readGlossaryItem(scanner: Scanner, start: Construct): BlockItem | null {
  const command = scanner.command(start, start.name === "acro" ? "mom" : "omm");
  const line = command && ownLine(scanner.text, command);
  if (!line) return null;
  const [term, meaning] = command.args;
  return {
    line: line.from,
    content: meaning.contentFrom,
    term: spanOf(term),
    marker: "",
    key: spanOf(meaning),
  };
}

export function readAcronymItems(scanner: Scanner, node: Construct): BlockItem[] {
  return itemCommands(scanner.text, node, "acro").flatMap(
    (start) => readGlossaryItem(scanner, start) ?? [],
  );
}
