import { syntaxTree } from "@codemirror/language";
import type { EditorState } from "@codemirror/state";
import type { SyntaxNode } from "@lezer/common";
import { readDefinitionAt } from "@/latex/scan/definitions";
import { splitList } from "@/latex/scan/lists";
import type { Range } from "@/latex/scan/ranges";
import { Scanner, type ControlSequence } from "@/latex/scan/scanner";
import { blankInert } from "@/latex/scan/verbatim";
import { numberLabel, readFormula, type Formula } from "@/latex/syntax/formulas";
import {
  CITATION_COMMANDS,
  HEADING_LEVELS,
  REFERENCE_COMMANDS,
  TEXT_STYLES,
  type TextStyle,
} from "@/latex/syntax/vocabulary";
import { nodesAround } from "./syntax";

type Construct =
  | { kind: "math"; latex: string; display: boolean; label: string | null }
  | { kind: "heading"; level: number }
  | { kind: "format"; style: TextStyle }
  | { kind: "cite"; command: string; keys: string[]; notes: string[] }
  | { kind: "ref"; command: string; labels: string[]; parenthesized: boolean };

export type StructureItem = Construct & Range & { contentFrom: number; contentTo: number };

/** How far a definition or a command with its arguments is taken to reach. */
const REACH = 4000;

function constructOf(name: string, argument: string, notes: string[]): Construct | null {
  const level = HEADING_LEVELS.get(name);
  const style = TEXT_STYLES.get(name);
  if (level !== undefined) return { kind: "heading", level };
  if (style) return { kind: "format", style };
  const keys = splitList(argument);
  if (keys.length === 0) return null;
  if (CITATION_COMMANDS.has(name)) return { kind: "cite", command: name, keys, notes };
  return { kind: "ref", command: name, labels: keys, parenthesized: name === "eqref" };
}

function shapeOf(name: string): string | null {
  if (HEADING_LEVELS.has(name)) return "om";
  if (CITATION_COMMANDS.has(name)) return "oom";
  return TEXT_STYLES.has(name) || REFERENCE_COMMANDS.has(name) ? "m" : null;
}

/** The item that a command starts. The scanner's text begins at `offset` in the document. */
function commandItem(
  scanner: Scanner,
  start: ControlSequence,
  offset: number,
): StructureItem | null {
  const shape = shapeOf(start.name);
  const command = shape && scanner.command(start, shape);
  if (!command || command.args[0].text === "") return null;
  const [{ code, contentFrom, contentTo }] = command.args;
  const notes = command.options.flatMap((option) => (option ? [option.text] : []));
  const construct = constructOf(command.name, code, notes);
  const range = { from: offset + command.from, to: offset + command.to };
  return (
    construct && {
      ...construct,
      ...range,
      contentFrom: offset + contentFrom,
      contentTo: offset + contentTo,
    }
  );
}

/**
 * The formulas, headings, text styles, citations and references that touch `from`…`to`, in
 * document order. Definitions are left out, and so are the environments and display formulas
 * for which `skip` holds.
 */
export function scanStructure(
  state: EditorState,
  from: number,
  to: number,
  skip?: (state: EditorState, node: SyntaxNode) => boolean,
): StructureItem[] {
  const tree = syntaxTree(state);
  const earliest = tree.resolve(Math.max(0, from - REACH), 1);
  const offset = earliest.from;
  const text = state.sliceDoc(offset, to + REACH);
  const code = blankInert(text);
  const definitions = new Scanner(text, { code });
  const commands = new Scanner(text, { code, withinParagraphs: true, gap: "blanks" });
  const items: StructureItem[] = [];
  let definitionEnd = 0;

  const visitCommand = ({ from: start, to: end }: Range) => {
    const command = {
      name: text.slice(start - offset + 1, end - offset),
      from: start - offset,
      to: end - offset,
    };
    const definition = readDefinitionAt(definitions, command);
    if (definition && definition.to - command.to <= REACH) definitionEnd = offset + definition.to;
    const item = commandItem(commands, command, offset);
    if (item) items.push(item);
  };
  const visitContainer = (node: SyntaxNode): boolean => {
    if (node.name !== "InlineMath" && skip?.(state, node)) return false;
    const formula = readFormula(state.doc, node);
    if (formula?.latex) items.push({ kind: "math", ...formula, label: numberLabel(formula) });
    return !formula;
  };

  tree.iterate({
    from: offset,
    to,
    enter: (node) => {
      if (node.from < definitionEnd) return node.to > definitionEnd;
      if (node.name === "Command" && node.from >= offset) visitCommand(node);
      if (node.name === "Environment" || node.name.endsWith("Math"))
        return visitContainer(node.node);
      return node.name === "Document" || node.name === "Group";
    },
  });
  return items.filter((item) => item.to >= from);
}

/**
 * The innermost closed formula around `position`: in-line math, or any display math, one
 * equation or several rows such as `align`.
 */
export function mathAt(state: EditorState, position: number): Formula | null {
  for (const side of [1, -1] as const) {
    for (const node of nodesAround(state, position, side)) {
      const formula = readFormula(state.doc, node);
      if (formula) return formula;
    }
  }
  return null;
}
