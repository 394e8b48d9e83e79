import { lengthAt, matchAt, nameSet } from "./characters";
import { lineEnd } from "./lines";
import { blankRanges, type Range } from "./ranges";

/** The environments whose content is not LaTeX; each may also be starred. */
export const VERBATIM_ENVIRONMENTS = nameSet(
  "verbatim Verbatim BVerbatim LVerbatim lstlisting minted comment alltt",
);

export interface Verbatim extends Range {
  /** The environment's name without its star, or the command's. */
  name: string;
  contentFrom: number;
  /** Equals `to` for an unclosed environment, which runs to the end of the text. */
  contentTo: number;
}

const BEGIN = /\\begin\{([a-zA-Z]+)(\*?)\}/y;
const INLINE_HEAD = /\\(?:(verb|lstinline)(?![a-zA-Z])\*?|(mintinline)\*?\{[^{}\n]*\})/y;
/** Bounds the search for a closing delimiter on a very long line. */
const LONGEST_INLINE = 2000;

const BEGIN_ANY_OF = new WeakMap<ReadonlySet<string>, RegExp>();

/**
 * Matches `\begin{NAME}` for one of `names` without capturing, so that the `\begin` of any other
 * environment is passed over without making a match.
 */
function beginAnyOf(names: ReadonlySet<string>): RegExp {
  let pattern = BEGIN_ANY_OF.get(names);
  if (!pattern) {
    const letters = [...names].filter((name) => /^[a-zA-Z]+$/.test(name));
    pattern = new RegExp(String.raw`\\begin\{(?:${letters.join("|") || "(?!)"})\*?\}`, "y");
    BEGIN_ANY_OF.set(names, pattern);
  }
  return pattern;
}

/** The environment at `from`, if it is one of `names`, through its `\end`. */
export function verbatimEnvironmentAt(
  text: string,
  from: number,
  names = VERBATIM_ENVIRONMENTS,
): Verbatim | null {
  const known = beginAnyOf(names);
  known.lastIndex = from;
  if (!known.test(text)) return null;
  const begin = matchAt(BEGIN, text, from);
  if (!begin || !names.has(begin[1])) return null;
  const contentFrom = from + begin[0].length;
  const closing = `\\end{${begin[1]}${begin[2]}}`;
  const end = text.indexOf(closing, contentFrom);
  const contentTo = end < 0 ? text.length : end;
  return {
    name: begin[1],
    from,
    contentFrom,
    contentTo,
    to: end < 0 ? contentTo : end + closing.length,
  };
}

/** The `\verb`, `\lstinline` or `\mintinline` at `from`, if it closes on its line. */
export function verbCommandAt(text: string, from: number): Verbatim | null {
  const head = matchAt(INLINE_HEAD, text, from);
  if (!head) return null;
  const contentFrom = from + head[0].length + 1;
  const delimiter = text.charAt(contentFrom - 1);
  if (!/[^\sa-zA-Z]/.test(delimiter)) return null;
  const rest = text.slice(contentFrom, contentFrom + LONGEST_INLINE);
  const length = rest.slice(0, lineEnd(rest, 0)).indexOf(delimiter === "{" ? "}" : delimiter);
  if (length < 0) return null;
  const contentTo = contentFrom + length;
  return { name: head[1] ?? head[2], from, contentFrom, contentTo, to: contentTo + 1 };
}

/**
 * The first sign of what may be inert: a `%`, or the backslash of a verbatim environment or
 * command, of an escaped `\\` or `%`, or of an address. The rest is a lookahead, so that `test`
 * finds it without making a match.
 */
const INERT_SIGNS =
  /%|\\(?=[\\%]|begin|verb|lstinline|mintinline|(?:url|nolinkurl|href)\{[^{}\s]*\})/g;
const ADDRESS = /\\(?:url|nolinkurl|href)\{[^{}\s]*\}/y;
const [BACKSLASH, PERCENT] = Array.from("\\%", (character) => character.charCodeAt(0));
/** The first letters of the addresses' commands, by their codes. */
const ADDRESS_STARTS = new Uint8Array(128);
for (const letter of "unh") ADDRESS_STARTS[letter.charCodeAt(0)] = 1;

/** The comments and the verbatim material, found together because each hides the other. */
export function findInert(
  text: string,
  environments = VERBATIM_ENVIRONMENTS,
): (Range | Verbatim)[] {
  const found: (Range | Verbatim)[] = [];
  const signs = INERT_SIGNS;
  signs.lastIndex = 0;
  while (signs.test(text)) {
    const from = signs.lastIndex - 1;
    if (text.charCodeAt(from) === PERCENT) {
      const to = lineEnd(text, from);
      found.push({ from, to });
      signs.lastIndex = to;
      continue;
    }
    const next = text.charCodeAt(from + 1);
    // An escaped `\\` or `%`, or one in an address, is passed over.
    if (next === BACKSLASH || next === PERCENT) signs.lastIndex = from + 2;
    else if (ADDRESS_STARTS[next] === 1) signs.lastIndex = from + lengthAt(ADDRESS, text, from);
    else {
      const inert = verbatimEnvironmentAt(text, from, environments) ?? verbCommandAt(text, from);
      if (!inert) continue;
      found.push(inert);
      signs.lastIndex = inert.to;
    }
  }
  return found;
}

/** The text with blanks in place of comments and verbatim material. All offsets stay. */
export function blankInert(text: string): string {
  return blankRanges(text, findInert(text));
}
