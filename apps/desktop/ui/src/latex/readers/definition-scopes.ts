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
  /** The sites that it holds, which hold until it closes. */
  sites: number[];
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
 * For each site, in order, where the group that TeX forgets it at closes: an environment other
 * than `document`, `\begingroup`, a brace that is no argument, or the text of a command such as
 * `\makebox`; the end of the text for one left open. Null for one that holds beyond: one inside
 * another's body, one made global, one outside any group, and one in the argument of a command
 * whose grouping isn't known, such as `\AtBeginDocument`.
 */
export function siteScopes(scanner: Scanner, sites: readonly DefinitionSite[]): (number | null)[] {
  const { code } = scanner;
  const frames: Frame[] = [];
  const contents = new Set<number>();
  const ends: (number | null)[] = [];
  let next = 0;
  let bodyEnd = -1;
  const closeTo = (environment: string | null, at: number) => {
    const index = frames.findLastIndex((frame) => frame.environment === environment);
    if (index < 0) return;
    for (const frame of frames.splice(index)) for (const site of frame.sites) ends[site] = at;
  };
  TOKENS.lastIndex = 0;
  for (let token = TOKENS.exec(code); token; token = TOKENS.exec(code)) {
    const at = token.index;
    for (; next < sites.length && sites[next].from <= at; next++) {
      const site = sites[next];
      const nested = site.from < bodyEnd;
      const frame = frames.at(-1);
      ends.push(null);
      if (!nested && frame?.local === true && !isGlobal(site, code)) frame.sites.push(next);
      if (!nested) bodyEnd = site.to;
    }
    // Once every site is read, only the groups that hold one still matter.
    if (next === sites.length && !frames.some((frame) => frame.sites.length > 0)) break;
    // A body's braces are no group, and its environments open only when it is used.
    if (at < bodyEnd) {
      TOKENS.lastIndex = bodyEnd;
      continue;
    }
    const [word] = token;
    if (word === "{")
      frames.push({
        local: contents.has(at) || opensGroup(code, at),
        environment: null,
        sites: [],
      });
    else if (word === "}") closeTo(null, at);
    else if (word === "\\begingroup") frames.push({ local: true, environment: word, sites: [] });
    else if (word === "\\endgroup") closeTo("\\begingroup", at);
    else if (word === "\\begin" || word === "\\end") {
      const name = scanner.group(at + word.length);
      if (!name) continue;
      TOKENS.lastIndex = name.to;
      const environment = name.code.trim();
      if (word === "\\end") closeTo(environment, at);
      else frames.push({ local: environment !== "document", environment, sites: [] });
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
  for (; next < sites.length; next++) ends.push(null);
  for (const frame of frames) for (const site of frame.sites) ends[site] = code.length;
  return ends;
}

/** For each site, in order, whether it stands in a group that TeX closes again (`siteScopes`). */
export function groupedSites(scanner: Scanner, sites: readonly DefinitionSite[]): boolean[] {
  return siteScopes(scanner, sites).map((end) => end !== null);
}
