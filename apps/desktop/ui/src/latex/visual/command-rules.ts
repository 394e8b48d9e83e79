import { EMPTY_COMMANDS } from "../readers/definitions";
import { ACCENT_NAMES, accentAt, TEXT_SYMBOLS } from "../scan/accents";
import {
  CHAR_CODE,
  collapseSpace,
  matchAt,
  printedCharacter,
  skipBlanks,
} from "../scan/characters";
import { splitList } from "../scan/lists";
import type { ControlSequence } from "../scan/scanner";
import {
  CITATION_COMMANDS,
  HEADING_LEVELS,
  REFERENCE_COMMANDS,
  TEXT_STYLES,
} from "../syntax/vocabulary";
import { CONDITIONAL_COMMANDS, conditional } from "./conditional-rules";
import { DECLARATIONS, declaration } from "./declarations";
import { WRAPPER_COMMANDS } from "./group-counts";
import { contentRange, textNode, type WrapStyle } from "./items";
import { dateRegister, dateText } from "./language";
import { assignedEnd, LAYOUT_COMMANDS, layoutCommand } from "./layout-rules";
import { SETUP_NAMES, setupCommand, userMacro } from "./macro-rules";
import { PACKAGE_COMMANDS, packageCommand } from "./package-rules";
import { RuleBook, type Rule, type Scope, type Walker } from "./walker";

const STYLES = new Map<string, WrapStyle>([
  ...[...TEXT_STYLES].filter(([, style]) => style !== "plain"),
  ["textsf", "sans"],
  ["textsuperscript", "superscript"],
  ["textsubscript", "subscript"],
]);
const LEVELS = new Map([...HEADING_LEVELS, ["subparagraph", 5]]);
const LONGEST_DETAIL = 48;

/** The item of a command that has no rendering: its name, and its arguments in short. */
function unknownCommand(walker: Walker, { name, from, to }: ControlSequence): number {
  const nameEnd = walker.afterStar(to);
  const end = walker.attachedEnd(nameEnd, 2, 4);
  const detail = end > nameEnd ? collapseSpace(walker.text.slice(nameEnd, end)) : "";
  const shown = detail.length > LONGEST_DETAIL ? "{...}" : detail;
  return walker.add({
    kind: "command",
    from,
    to: end,
    name: nameEnd > to ? walker.text.slice(from + 1, nameEnd) : name,
    display: name,
    detail: shown,
  });
}

const textStyle: Rule = (walker, start, scope) => {
  const style = STYLES.get(start.name);
  if (!style) return null;
  const group = walker.near.group(start.to);
  if (!group) return unknownCommand(walker, start);
  walker.wrap({ from: start.from, to: group.to }, group, style);
  return walker.enter(group, { mono: scope.mono || style === "mono" });
};

const heading: Rule = (walker, start) => {
  const level = LEVELS.get(start.name);
  if (level === undefined) return null;
  const command = walker.near.command(start, "om");
  if (!command) return unknownCommand(walker, start);
  const [short] = command.options;
  Object.assign(walker.wrap(command, command.args[0], "plain"), {
    level,
    option: short && { from: short.from, to: short.to },
  });
  return walker.enter(command.args[0]);
};

const citationOrReference: Rule = (walker, start) => {
  const cites = CITATION_COMMANDS.has(start.name);
  if (!cites && !REFERENCE_COMMANDS.has(start.name)) return null;
  const command = walker.near.command(start, cites ? "oom" : "m");
  const keys = command ? splitList(command.args[0].code) : [];
  if (!command || keys.length === 0) return unknownCommand(walker, start);
  const {
    from,
    to,
    name,
    options,
    args: [{ contentFrom, contentTo }],
  } = command;
  if (!cites)
    return walker.add({
      kind: "ref",
      from,
      to,
      contentFrom,
      contentTo,
      command: name,
      labels: keys,
    });
  const notes = options.flatMap((option) => (option ? contentRange(option) : []));
  return walker.add({ kind: "cite", from, to, contentFrom, contentTo, command: name, keys, notes });
};

const footnote: Rule = (walker, start) => {
  const numbered = start.name === "footnote";
  const command =
    (numbered || (start.name === "footnotetext" && !walker.defines(start.name))) &&
    walker.near.command(start, "om");
  if (!command) return null;
  const {
    from,
    to,
    options: [given],
    args: [content],
  } = command;
  const { contentFrom, contentTo } = content;
  // A number given by hand is the one printed, and it leaves the count as it is.
  const byHand = given && /^\s*\d+\s*$/.test(given.text) ? Number(given.text) : null;
  let number = byHand ?? Math.max(walker.footnotes, 1);
  if (numbered && byHand === null) number = given ? walker.footnotes + 1 : ++walker.footnotes;
  walker.add({ kind: "footnote", from, to, contentFrom, contentTo, number });
  // Blocks mode shows the note's text where it stands: its macros, formulas and citations too.
  return walker.enter(content);
};

const footnoteMark: Rule = (walker, { name, from, to }) => {
  if (name !== "footnotemark" || walker.defines(name)) return null;
  const option = walker.attached(to, 1, 0).at(0);
  const children = [textNode(option?.text ?? String(++walker.footnotes))];
  return walker.nodes({ from, to: walker.afterEmptyGroup(option?.to ?? to) }, [
    { kind: "styled", style: "superscript", children },
  ]);
};

const label: Rule = (walker, { name, from, to }) => {
  const group = name === "label" && walker.near.group(to);
  return group ? walker.add({ kind: "label", from, to: group.to, name: group.code.trim() }) : null;
};

const symbol: Rule = (walker, { name, from, to }) => {
  const accented = name.length === 1 && accentAt(walker.text, from);
  if (accented) return walker.glyph(from, accented.to, accented.text);
  const end = walker.afterEmptyGroup(to);
  if (name === "today" && !walker.defines(name))
    return walker.glyph(from, end, dateText(walker.language(), new Date()));
  const text = TEXT_SYMBOLS.get(name);
  if (text === undefined) return null;
  const word = /^[a-zA-Z]/.test(name);
  return walker.glyph(from, word && end === to ? skipBlanks(walker.text, to) : end, text, word);
};

/** `\string` prints the control sequence after it as it is written, or the character after it. */
const string: Rule = (walker, { name, from, to }) => {
  if (name !== "string" || walker.defines(name)) return null;
  const token = walker.near.token(to);
  // A brace after it is printed too, but the group it opens is walked as one; a line break is
  // drawn as one.
  if (!token || /[{\s]/.test(walker.text[token.from])) return null;
  return walker.glyph(from, token.to, walker.text.slice(token.from, token.to));
};

const CHARACTER = new RegExp(CHAR_CODE, "y");

/**
 * `\char92`, `\char'134`, `\char"5C`, `\char`\\`: the character of that code, as the document's
 * font encoding and the typewriter type or another print it.
 */
const character: Rule = (walker, { name, from }, scope) => {
  if (name !== "char" || walker.defines(name)) return null;
  CHARACTER.lastIndex = from;
  const code = CHARACTER.exec(walker.text);
  if (!code) return null;
  const declared = scope.declared && scope.declared.to > from ? scope.declared.style : null;
  const mono = scope.mono || declared?.family === "mono";
  return walker.glyph(
    from,
    from + code[0].length,
    printedCharacter(code, !mono && walker.ot1Encoded()),
  );
};

const DATE_REGISTER = /\\(day|month|year)(?![a-zA-Z@])/y;

/** `\the\year`, `\number\day`: the number that one of TeX's date registers holds today. */
const register: Rule = (walker, { name, from, to }) => {
  if (walker.defines(name)) return null;
  const written = matchAt(DATE_REGISTER, walker.text, to);
  if (!written || walker.defines(written[1])) return null;
  const value = dateRegister(written[1], new Date());
  const end = skipBlanks(walker.text, to + written[0].length);
  return walker.glyph(from, end, String(value), true);
};

/** `\tabcolsep=4pt`, `\parindent0pt`: a register set where it stands prints nothing. */
const assignment: Rule = (walker, { name, from, to }) => {
  if (!/^[a-zA-Z@]+$/.test(name) || walker.defines(name)) return null;
  const end = assignedEnd(walker.text, to);
  return end > to ? walker.hide(from, end) : null;
};

const wrapper: Rule = (walker, start) => {
  const groups = WRAPPER_COMMANDS.get(start.name);
  const command = groups && walker.near.command(start, `oo${"m".repeat(groups)}`);
  if (!command) return null;
  const content = command.args[groups - 1];
  walker.wrap(command, content, "plain");
  return walker.enter(content);
};

/** The rules in the order in which they are tried; the first that applies draws the command. */
const RULES = new RuleBook([
  [setupCommand, SETUP_NAMES],
  [textStyle, STYLES.keys()],
  [heading, LEVELS.keys()],
  [citationOrReference, [...CITATION_COMMANDS, ...REFERENCE_COMMANDS]],
  [footnote, ["footnote", "footnotetext"]],
  [footnoteMark, ["footnotemark"]],
  [label, ["label"]],
  [packageCommand, PACKAGE_COMMANDS],
  [symbol, [...ACCENT_NAMES, "today", ...TEXT_SYMBOLS.keys()]],
  [string, ["string"]],
  [character, ["char"]],
  [register, ["the", "number"]],
  [layoutCommand, LAYOUT_COMMANDS],
  [conditional, CONDITIONAL_COMMANDS],
  [declaration, DECLARATIONS.keys()],
  // Any command may be one that the document defines.
  [userMacro, "any"],
  [wrapper, WRAPPER_COMMANDS.keys()],
  [assignment, "any"],
]);

/** Adds the items of a command, and answers where the walk goes on. */
export function addCommand(walker: Walker, command: ControlSequence, scope: Scope): number {
  if (command.name === "item") return command.to;
  // A name that a `\let` made for a command the walk knows is drawn as that command.
  const alias = walker.aliases?.get(command.name);
  if (alias !== undefined && EMPTY_COMMANDS.has(alias))
    return walker.hide(command.from, command.to);
  const drawn = alias !== undefined && RULES.knows(alias) ? { ...command, name: alias } : command;
  for (const rule of RULES.rulesFor(drawn.name)) {
    const end = rule(walker, drawn, scope);
    if (end !== null) return end;
  }
  return unknownCommand(walker, command);
}
