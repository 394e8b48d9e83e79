import { applyChanges, type Change } from "./scan/changes";
import type { Range } from "./scan/ranges";

export interface SearchSpec {
  search: string;
  replace: string;
  caseSensitive: boolean;
  wholeWord: boolean;
  regexp: boolean;
}

export const EMPTY_SEARCH: SearchSpec = {
  search: "",
  replace: "",
  caseSensitive: false,
  wholeWord: false,
  regexp: false,
};

export interface Matches {
  matches: Range[];
  /** Whether there are more matches than were listed. */
  capped: boolean;
}

const WORD_CHARACTER = String.raw`[\p{L}\p{M}\p{N}_]`;
const ENDS_IN_WORD = new RegExp(`${WORD_CHARACTER}$`, "u");
const STARTS_WITH_WORD = new RegExp(`^${WORD_CHARACTER}`, "u");
const ESCAPES: Record<string, string> = { n: "\n", r: "\r", t: "\t", "\\": "\\" };

/** The regular expression that matches exactly `text`. */
export function escapeRegExp(text: string): string {
  return text.replace(/[\\^$.*+?()[\]{}|]/g, "\\$&");
}

function compile({ search, regexp, caseSensitive }: SearchSpec): RegExp | null {
  // Unicode mode refuses needless escapes such as `\%`, which a LaTeX writer will use.
  for (const flags of ["gmu", "gm"]) {
    try {
      return new RegExp(
        regexp ? search : escapeRegExp(search),
        caseSensitive ? flags : `${flags}i`,
      );
    } catch {
      // An invalid pattern is an ordinary state while it is being typed.
    }
  }
  return null;
}

/** Whether the search is a regular expression that doesn't compile. */
export function isInvalidSearch(spec: SearchSpec): boolean {
  return compile(spec) === null;
}

function standsAlone(text: string, from: number, to: number): boolean {
  return (
    !ENDS_IN_WORD.test(text.slice(Math.max(0, from - 2), from)) &&
    !STARTS_WITH_WORD.test(text.slice(to, to + 2))
  );
}

function* occurrences(
  text: string,
  spec: SearchSpec,
): Generator<Range & { groups: RegExpExecArray }> {
  const pattern = spec.search ? compile(spec) : null;
  if (!pattern) return;
  for (let groups = pattern.exec(text); groups; groups = pattern.exec(text)) {
    const from = groups.index;
    const to = pattern.lastIndex;
    if (to > from && (!spec.wholeWord || standsAlone(text, from, to))) yield { from, to, groups };
    else pattern.lastIndex = from + ((text.codePointAt(from) ?? 0) > 0xffff ? 2 : 1);
  }
}

/** The non-empty matches, at most `cap` of them. An empty or invalid search has none. */
export function matchesIn(text: string, spec: SearchSpec, cap = 10_000): Matches {
  const matches: Range[] = [];
  for (const { from, to } of occurrences(text, spec)) {
    if (matches.length === cap) return { matches, capped: true };
    matches.push({ from, to });
  }
  return { matches, capped: false };
}

function groupReference(digits: string, groups: RegExpExecArray): string {
  for (let length = digits.length; length > 0; length--) {
    const number = Number(digits.slice(0, length));
    if (number >= 1 && number < groups.length) return (groups[number] ?? "") + digits.slice(length);
  }
  return `$${digits}`;
}

function fillTemplate(template: string, groups: RegExpExecArray): string {
  return template.replace(/\\[nrt\\]|\$(?:[&$]|\d+)/g, (token) => {
    if (token[0] === "\\") return ESCAPES[token[1]];
    if (token === "$&") return groups[0];
    return token === "$$" ? "$" : groupReference(token.slice(1), groups);
  });
}

/** One change for every match, however many there are. `applyReplacements` carries them out. */
export function replacementsFor(text: string, spec: SearchSpec): Required<Change>[] {
  return Array.from(occurrences(text, spec), ({ from, to, groups }) => ({
    from,
    to,
    insert: spec.regexp ? fillTemplate(spec.replace, groups) : spec.replace,
  }));
}

/** The text with the replacements made, in position order. */
export function applyReplacements(text: string, replacements: readonly Change[]): string {
  return applyChanges(text, replacements);
}
