// Which definitions TeX forgets at the end of a group, read without a syntax tree.
import { isGlobal, type DefinitionSite } from "../scan/definitions";
import type { Scanner } from "../scan/scanner";
import { HEADING_LEVELS, TEXT_STYLES } from "../syntax/vocabulary";
import { WRAPPER_COMMANDS } from "../visual/group-counts";

/** Commands whose last group TeX sets as text inside a group of its own. */
const GROUPING_COMMANDS: ReadonlyMap<string, number> = new Map([
  ...WRAPPER_COMMANDS,
  ...[...TEXT_STYLES.keys(), ...HEADING_LEVELS.keys(), "footnote"].map(
    (name) => [name, 1] as const,
  ),
]);

interface Frame {
  /** Whether TeX forgets what is defined inside. */
  local: boolean;
  /** The environment that opened it; null for a brace. */
  environment: string | null;
}

/** What opens and closes groups, and the escapes that do neither; other commands are passed over. */
const TOKENS = new RegExp(
  String.raw`[{}]|\\[{}\\]|\\(?:begin|end|begingroup|endgroup|${[...GROUPING_COMMANDS.keys()].join("|")})(?![a-zA-Z@])`,
  "g",
);
const BEFORE_GAP = /\\[a-zA-Z@]+$|[}\]]$/;

/**
 * Whether the `{` at `open` opens a group of its own rather than a command's argument: after
 * another group or a control sequence it may be either, and counts as an argument.
 */
function opensGroup(code: string, open: number): boolean {
  let before = open;
  while (before > 0 && /\s/.test(code[before - 1])) before--;
  return !BEFORE_GAP.test(code.slice(Math.max(0, before - 64), before));
}

/**
 * For each site, in order, whether it stands in a group that TeX closes again: an environment
 * other than `document`, `\begingroup`, a brace that is no argument, or the text of a command
 * such as `\makebox`. One inside another's body, or made global, counts as not; so does one in
 * the argument of a command whose grouping isn't known, such as `\AtBeginDocument`.
 */
export function groupedSites(scanner: Scanner, sites: readonly DefinitionSite[]): boolean[] {
  const { code } = scanner;
  const frames: Frame[] = [];
  const contents = new Set<number>();
  const grouped: boolean[] = [];
  let next = 0;
  let bodyEnd = -1;
  const closeTo = (environment: string | null) => {
    const at = frames.findLastIndex((frame) => frame.environment === environment);
    if (at >= 0) frames.length = at;
  };
  TOKENS.lastIndex = 0;
  for (let token = TOKENS.exec(code); token && next < sites.length; token = TOKENS.exec(code)) {
    const at = token.index;
    for (; next < sites.length && sites[next].from <= at; next++) {
      const site = sites[next];
      const nested = site.from < bodyEnd;
      grouped.push(!nested && frames.at(-1)?.local === true && !isGlobal(site, code));
      if (!nested) bodyEnd = site.to;
    }
    // A body's braces are no group, and its environments open only when it is used.
    if (at < bodyEnd) {
      TOKENS.lastIndex = bodyEnd;
      continue;
    }
    const [word] = token;
    if (word === "{")
      frames.push({ local: contents.has(at) || opensGroup(code, at), environment: null });
    else if (word === "}") closeTo(null);
    else if (word === "\\begingroup") frames.push({ local: true, environment: word });
    else if (word === "\\endgroup") closeTo(word);
    else if (word === "\\begin" || word === "\\end") {
      const name = scanner.group(at + word.length);
      if (!name) continue;
      TOKENS.lastIndex = name.to;
      if (word === "\\end") closeTo(name.code.trim());
      else frames.push({ local: name.code.trim() !== "document", environment: name.code.trim() });
    } else {
      const groups = GROUPING_COMMANDS.get(word.slice(1));
      const command =
        groups &&
        scanner.command(
          { name: word.slice(1), from: at, to: TOKENS.lastIndex },
          `oo${"m".repeat(groups)}`,
        );
      if (command) contents.add(command.args[groups - 1].from);
    }
  }
  for (; next < sites.length; next++) grouped.push(false);
  return grouped;
}
