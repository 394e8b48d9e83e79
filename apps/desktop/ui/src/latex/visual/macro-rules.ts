// Definitions, and the uses of the macros that they define.
import { meaningsAfter, type Definition } from "../readers/definitions";
import {
  DEFINITION_COMMANDS,
  isGlobal,
  readDefinitionAt,
  type DefinitionSite,
} from "../scan/definitions";
import { applyArguments, expandMacros, substitute } from "../scan/expansion";
import { skipBlanks } from "../scan/characters";
import { macroArguments } from "../scan/macro-use";
import { startsLine } from "../scan/lines";
import { splitList } from "../scan/lists";
import { Scanner, type Argument, type Command } from "../scan/scanner";
import { CITATION_COMMANDS, REFERENCE_COMMANDS } from "../syntax/vocabulary";
import { DECLARATIONS, declare } from "./declarations";
import { SETUP_COMMANDS } from "./group-counts";
import { contentRange, textNode, type RenderNode } from "./items";
import { printedBody } from "./macro-body";
import { setupDetail } from "./setup-details";
import type { Rule, Scope, Walker } from "./walker";

const LONGEST_VALUE = 400;

/** In a file of definitions, each is a row: its name, then its value as text. */
function definitionRow(walker: Walker, site: DefinitionSite): number {
  const [body] = site.bodies;
  const key: RenderNode = { kind: "key", width: "name", children: [textNode(site.name)] };
  walker.add({
    kind: "render",
    from: site.from,
    to: body.contentFrom,
    nodes: [key],
    variant: "row",
  });
  if (body.text.trim() === "") walker.add({ kind: "hint", ...contentRange(body), text: "empty" });
  walker.rowsTo = walker.hide(body.contentTo, body.to);
  const isText = site.headEnd === site.nameRange.to && !body.text.includes("#");
  return isText ? walker.enter(body) : body.to;
}

/** The commands that `setupCommand` may hide. */
export const SETUP_NAMES: ReadonlySet<string> = new Set([
  ...DEFINITION_COMMANDS.keys(),
  ...SETUP_COMMANDS.keys(),
]);

/**
 * A definition's row in a file of definitions, or its hiding. One in a group holds there; a
 * `\let` holds from where it stands, as TeX reads it.
 */
function definition(walker: Walker, site: DefinitionSite, scope: Scope): number {
  const { text, far } = walker;
  const local = scope.end !== null && !isGlobal(site, far.code);
  const lineAt = (position: number) => walker.lineAt()(position);
  const inGroup = scope.end !== null;
  const after = meaningsAfter(walker, site, text, local, { path: walker.path, lineAt, inGroup });
  walker.definitions = after.definitions;
  walker.aliases = after.aliases;
  // Each of the definitions that a line holds is a row, not only the first.
  const isRow =
    site.bodies.length === 1 &&
    (startsLine(text, site.from) || walker.rowsTo === site.from) &&
    walker.showsDefinitions();
  return isRow ? definitionRow(walker, site) : walker.hide(site.from, site.to);
}

export const setupCommand: Rule = (walker, command, scope) => {
  const site = readDefinitionAt(walker.far, command);
  if (site) return definition(walker, site, scope);
  const groups = SETUP_COMMANDS.get(command.name);
  const complete = groups && walker.far.command(command, `o${"m".repeat(groups)}`);
  if (!complete) return null;
  const args = complete.args.map((argument) => argument.text);
  const setup = { name: command.name, detail: setupDetail(command.name, args, walker.definitions) };
  const to = skipBlanks(walker.text, complete.to);
  return walker.add({
    kind: "layout",
    from: command.from,
    to,
    effect: "hide",
    size: 0,
    label: null,
    setup,
  });
};

/** The citation or reference command that is all there is to a macro's body. */
function soleReference(body: string): Command | null {
  const scanner = new Scanner(body.replace(/\\xspace\b|\\unskip\b/g, "").replace(/^[\s~]+/, ""));
  const start = scanner.nextControlSequence(0);
  if (
    start?.from !== 0 ||
    !(CITATION_COMMANDS.has(start.name) || REFERENCE_COMMANDS.has(start.name))
  )
    return null;
  const command = scanner.command(start, "oom");
  return command && scanner.code.slice(command.to).trim() === "" ? command : null;
}

function referenceThroughMacro(
  walker: Walker,
  use: Command,
  definition: Definition,
): number | null {
  const target = soleReference(expandMacros(definition.body, walker.definitions));
  const given = [...use.options, ...use.args];
  const argumentFor = (parameter: Argument | null | undefined) => {
    const digit = /^\s*#([1-9])\s*$/.exec(parameter?.code ?? "")?.[1];
    return digit ? given.at(Number(digit) - 1) : null;
  };
  const keys = argumentFor(target?.args[0]);
  const names = splitList(keys?.code ?? "");
  if (!target || !keys || names.length === 0) return null;
  const item = {
    from: use.from,
    to: use.to,
    contentFrom: keys.contentFrom,
    contentTo: keys.contentTo,
    definition,
  };
  if (REFERENCE_COMMANDS.has(target.name))
    return walker.add({ kind: "ref", ...item, command: target.name, labels: names });

  const [first, second] = target.options;
  const note = argumentFor(second ?? first);
  const texts = given.map((argument) => argument?.text ?? definition.optional ?? "");
  const prenote = first && second ? substitute(first.text, texts) : undefined;
  const notes = note ? [contentRange(note)] : [];
  return walker.add({
    kind: "cite",
    ...item,
    command: use.name,
    format: target.name,
    keys: names,
    notes,
    prenote,
  });
}

function valueMacro(
  walker: Walker,
  { from, to }: Command,
  definition: Definition,
  scope: Scope,
): number {
  const body = expandMacros(definition.body, walker.definitions).replace(/\\selectfont\b/g, "");
  const [lead, ...words] = body.split("\\").map((word) => word.trim());
  if (lead === "" && words.length > 0 && words.every((word) => DECLARATIONS.has(word)))
    return declare(walker, from, to, words, scope);

  const range = { from, to: walker.afterEmptyGroup(to) };
  const printed = printedBody(definition.body);
  // A macro that only spaces or draws rules prints no word, and shows as nothing. One defined
  // as empty keeps showing its name, faded, as a place yet to be filled.
  if (printed.trim() === "" && definition.body.trim() !== "") {
    // The blanks after its name go with it, as TeX reads them; those after `{}` stay.
    if (range.to === to) return walker.hide(from, to);
    return walker.add({ kind: "layout", ...range, effect: "hide", size: 0, label: null });
  }
  const nodes = walker.render(printed);
  if (!nodes.every((node) => node.kind === "text")) return walker.nodes(range, nodes, definition);
  const text = nodes.map((node) => node.text).join("");
  return walker.add({
    kind: "macro",
    ...range,
    name: definition.name,
    text: text.length > LONGEST_VALUE ? "" : text,
    definition,
  });
}

export const userMacro: Rule = (walker, start, scope) => {
  // A macro inside another's body shows what it prints too; fragments stop a few levels down.
  const definition = walker.definitions?.get(start.name);
  const read = definition && macroArguments(walker.far, start.to, definition);
  if (!definition || !read) return null;
  const use = { ...start, ...read, star: false };
  if (definition.arity === 0) return valueMacro(walker, use, definition, scope);
  const reference = referenceThroughMacro(walker, use, definition);
  if (reference !== null) return reference;
  const body = applyArguments(
    definition,
    use.args.map((argument) => argument.text),
    use.options[0]?.text,
  );
  const printed = printedBody(body.replace(/(?<!\\)#[1-9]/g, ""));
  return walker.nodes(use, walker.render(printed), definition);
};
