// The commands of common packages: units, links, acronyms, quotations and glossary rows.
import type { Command } from "../scan/scanner";
import { ACRONYM_COMMANDS, acronymForm, acronymPlainText } from "./acronyms";
import { UNIT_COMMANDS } from "./group-counts";
import { textNode, type RenderNode } from "./items";
import { quotes } from "./language";
import { readUnitCommand, unitText } from "./units";
import type { Rule, Walker } from "./walker";

const unit: Rule = (walker, start) => {
  const command = readUnitCommand(walker.near, start);
  return command && walker.nodes(command, [textNode(unitText(command, walker.units()))]);
};

const link: Rule = (walker, start) => {
  const command = walker.far.command(start, start.name === "href" ? "omm" : "m");
  if (!command) return null;
  const url = command.args[0].text.trim().replace(/\\([#%&_~])/g, "$1");
  const label = walker.render(command.args.at(1)?.text ?? "");
  const shortened = url.replace(/^(?:https?:\/\/)?(?:www\.)?|\/$/g, "");
  return walker.nodes(command, [
    { kind: "link", url, children: label.length > 0 ? label : [textNode(shortened)] },
  ]);
};

const texOrPdfString: Rule = (walker, start) => {
  const command = walker.far.command(start, "mm");
  if (!command) return null;
  const [shown] = command.args;
  walker.wrap(command, shown, "plain");
  walker.skip(shown.to, command.to);
  return walker.enter(shown);
};

const acronym: Rule = (walker, start) => {
  const use = acronymForm(start.name);
  const command = use && walker.near.command(start, "om");
  if (!use || !command) return null;
  const key = command.args[0].code.trim();
  const first = !walker.usedAcronyms.has(key);
  if (use.form === "auto" || use.form === "full") walker.usedAcronyms.add(key);
  return walker.nodes(command, [
    { kind: "acronym", key, use, first, local: walker.acronyms().get(key) ?? null },
  ]);
};

const enquote: Rule = (walker, start, { quotations }) => {
  const command = walker.near.command(start, "m");
  if (!command) return null;
  const [quoted] = command.args;
  const { open, close } = quotes(walker.language(), quotations + Number(command.star));
  walker.glyph(command.from, quoted.contentFrom, open);
  walker.glyph(quoted.contentTo, command.to, close);
  return walker.enter(quoted, { quotations: quotations + 1 });
};

function glossaryRow(walker: Walker, { from, to, args }: Command, symbol: RenderNode[]): number {
  const key: RenderNode = { kind: "key", width: "symbol", children: symbol };
  return walker.add({
    kind: "render",
    from,
    to,
    nodes: [key, textNode(" "), ...walker.render(args[1].text)],
    variant: "row",
  });
}

const nomenclature: Rule = (walker, start) => {
  const command = walker.far.command(start, "omm");
  return command && glossaryRow(walker, command, walker.render(command.args[0].text));
};

const acro: Rule = (walker, start) => {
  const command = walker.far.command(start, "mom");
  return (
    command &&
    glossaryRow(walker, command, [
      textNode(acronymPlainText((command.options[0] ?? command.args[0]).code)),
    ])
  );
};

const RULES = new Map(
  Object.entries({
    url: link,
    nolinkurl: link,
    href: link,
    texorpdfstring: texOrPdfString,
    enquote,
    nomenclature,
    acro,
  }),
);

/** The commands that `packageCommand` may draw. */
export const PACKAGE_COMMANDS: ReadonlySet<string> = new Set([
  ...RULES.keys(),
  ...ACRONYM_COMMANDS,
  ...UNIT_COMMANDS.keys(),
]);

export const packageCommand: Rule = (walker, command, scope) => {
  if (walker.defines(command.name)) return null;
  const rule = RULES.get(command.name) ?? (acronymForm(command.name) ? acronym : unit);
  return rule(walker, command, scope);
};
