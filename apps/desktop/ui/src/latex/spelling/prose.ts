/** The words of a LaTeX document that spelling looks at: prose, not code, math or names. */

export interface ProseWord {
  from: number;
  to: number;
  word: string;
}

const SKIPPED_COMMANDS = new Set(
  `label ref eqref pageref autoref cref Cref nameref vref cite citep citet citealp citealt Citep
  Citet citeauthor citeyear citetitle parencite Parencite textcite Textcite autocite Autocite
  footcite smartcite supercite nocite Cite bibitem Autoref labelcref namecref nameCref bibliography
  bibliographystyle addbibresource usepackage RequirePackage documentclass input include
  includeonly includegraphics subfile import url nolinkurl path texttt verb lstinline mintinline
  code file filename cmd command package pkg env cs meta newcommand renewcommand providecommand
  DeclareMathOperator newenvironment renewenvironment setlength addtolength setcounter addtocounter
  hypersetup pagestyle thispagestyle numberwithin color textcolor definecolor usetikzlibrary tikzset
  pgfplotsset geometry lstset setminted begin end tocfile counterwithin counterwithout
  PassOptionsToPackage PassOptionsToClass LoadClass`.split(/\s+/),
);
/** Commands of which only the first arguments are code. */
const PARTLY_SKIPPED: Record<string, number> = { href: 1, addcontentsline: 2 };
const MATH_LIKE = new Set(
  "equation align alignat gather multline flalign eqnarray math displaymath tikzpicture tabular".split(
    " ",
  ),
);
const VERBATIM = new Set("verbatim Verbatim lstlisting minted comment alltt".split(" "));
const NAMES_MODE = new Set(["titlepage", "center"]);
const MATH_CLOSERS: Record<string, string> = { "\\(": "\\)", "\\[": "\\]", $$: "$$", $: "$" };

const LETTER = /\p{L}/u;
const WORD_PART = /[\p{L}\p{M}'’]/u;
const UPPER = /\p{Lu}/u;
const GLUE = /[\d_/@]/;

/** The end of the group that opens at `open`, or the text's end when it never closes. */
function groupEnd(text: string, open: number, opening = "{", closing = "}"): number {
  let depth = 0;
  for (let at = open; at < text.length; at++) {
    const char = text[at];
    if (char === "\\") at++;
    else if (char === opening) depth++;
    else if (char === closing && --depth === 0) return at + 1;
  }
  return text.length;
}

/** Where the blanks from `at` end. */
function afterBlanks(text: string, at: number): number {
  while (at < text.length && /[ \t\n]/.test(text[at])) at++;
  return at;
}

/** Skips the optional and braced arguments after a command; `count` braced ones at most. */
function skipArguments(text: string, at: number, count = Infinity): number {
  let end = at;
  let braced = 0;
  for (;;) {
    const next = afterBlanks(text, end);
    if (text[next] === "[" && braced < count) end = groupEnd(text, next, "[", "]");
    else if (text[next] === "{" && braced < count) {
      end = groupEnd(text, next);
      braced++;
    } else return end;
  }
}

function isCheckable(text: string, from: number, word: string, namesMode: boolean): boolean {
  const to = from + word.length;
  if (word.length < 2 || UPPER.test(word.slice(1))) return false;
  if (namesMode && UPPER.test(word[0])) return false;
  if (GLUE.test(text.charAt(from - 1)) || GLUE.test(text.charAt(to))) return false;
  if (text.startsWith("\\_", to) || /^\.[\p{L}\p{N}]/u.test(text.slice(to, to + 2))) return false;
  return !(text.charAt(from - 1) === "." && text.charAt(from - 2) !== ".");
}

/** What the scanner knew at the start of one of its steps. Equal states read on alike. */
interface ScanState {
  names: number;
  inBibliography: boolean;
  bibAuthors: boolean;
}

interface Checkpoint extends ScanState {
  at: number;
  /** How many words lie before `at`. */
  words: number;
}

/** The prose words of a text, with the places from which a scan of an edited text can start. */
export interface ProseScan {
  readonly words: readonly ProseWord[];
  readonly checkpoints: readonly Checkpoint[];
}

/** One span that differs between two texts: `from`…`toBefore` there, `from`…`toAfter` here. */
export interface TextEdit {
  from: number;
  toBefore: number;
  toAfter: number;
}

/** About this many characters lie between checkpoints, which bounds the text scanned again. */
const CHECKPOINT_SPACING = 2048;
/**
 * How far a step reads beyond itself: a word looks at the characters next to it, `[` at the 40
 * before it, a command over the blanks after it for an argument. A step this close to an edit may
 * have seen it. (Only a run of blanks longer than this between a command and its argument is
 * read further, and then the argument alone is taken for prose.)
 */
const REACH = 64;

/** Where an earlier scan can take over: its checkpoints after the edit, and the shift to them. */
interface Resume {
  after: number;
  shift: number;
  previous: ProseScan;
  byPosition: Map<number, Checkpoint>;
}

class ProseScanner {
  readonly words: ProseWord[] = [];
  readonly checkpoints: Checkpoint[] = [];
  #names = 0;
  #inBibliography = false;
  #bibAuthors = false;

  constructor(
    private readonly text: string,
    state?: ScanState,
  ) {
    if (state) {
      this.#names = state.names;
      this.#inBibliography = state.inBibliography;
      this.#bibAuthors = state.bibAuthors;
    }
  }

  scan(from: number, resume?: Resume): void {
    const { text } = this;
    let at = from;
    while (at < text.length) {
      if (resume && at >= resume.after && this.#takeOver(at, resume)) return;
      const last = this.checkpoints.at(-1);
      if (!last || at - last.at >= CHECKPOINT_SPACING) {
        this.checkpoints.push({ at, words: this.words.length, ...this.#state() });
      }
      const char = text[at];
      if (char === "%") at = this.#lineEnd(at);
      else if (char === "\\") at = this.#command(at);
      else if (char === "$") at = this.#math(at, text.startsWith("$$", at) ? "$$" : "$");
      else if (char === "[" && this.#followsCommandOrGroup(at)) at = groupEnd(text, at, "[", "]");
      else if (LETTER.test(char)) at = this.#word(at);
      else at++;
    }
  }

  #state(): ScanState {
    return {
      names: this.#names,
      inBibliography: this.#inBibliography,
      bibAuthors: this.#bibAuthors,
    };
  }

  /** Past the edit, where the earlier scan stood in the same state, the rest reads as it did. */
  #takeOver(at: number, { shift, previous, byPosition }: Resume): boolean {
    const old = byPosition.get(at - shift);
    if (!old || !sameState(old, this.#state())) return false;
    const moved = (word: ProseWord) => ({ ...word, from: word.from + shift, to: word.to + shift });
    this.words.push(...previous.words.slice(old.words).map(moved));
    const base = this.words.length - previous.words.length;
    for (const checkpoint of previous.checkpoints) {
      if (checkpoint.at < old.at) continue;
      this.checkpoints.push({
        ...checkpoint,
        at: checkpoint.at + shift,
        words: checkpoint.words + base,
      });
    }
    return true;
  }

  #lineEnd(at: number): number {
    const end = this.text.indexOf("\n", at);
    return end === -1 ? this.text.length : end;
  }

  #followsCommandOrGroup(at: number): boolean {
    const before = this.text.slice(Math.max(0, at - 40), at);
    return /(?:\\[a-zA-Z@]+\*?|\})$/.test(before);
  }

  #math(at: number, opener: string): number {
    const closer = MATH_CLOSERS[opener];
    let end = at + opener.length;
    for (;;) {
      const found = this.text.indexOf(closer, end);
      if (found === -1) return this.text.length;
      if (this.text[found - 1] !== "\\" || closer.startsWith("\\")) return found + closer.length;
      end = found + 1;
    }
  }

  #command(at: number): number {
    const { text } = this;
    const name = /^[a-zA-Z@]+/.exec(text.slice(at + 1, at + 64))?.[0];
    if (!name) {
      const next = text.slice(at, at + 2);
      return next in MATH_CLOSERS ? this.#math(at, next) : at + 2;
    }
    let end = at + 1 + name.length;
    if (text[end] === "*") end++;
    if (name === "verb" || name === "lstinline") return this.#inlineVerbatim(end);
    if (name === "begin" || name === "end") return this.#environment(at, end, name === "begin");
    if (name === "bibitem") this.#bibAuthors = this.#inBibliography;
    if (name === "newblock") this.#bibAuthors = false;
    if (SKIPPED_COMMANDS.has(name)) return skipArguments(text, end);
    if (name in PARTLY_SKIPPED) return skipArguments(text, end, PARTLY_SKIPPED[name]);
    return end;
  }

  #inlineVerbatim(at: number): number {
    const delimiter = this.text[at];
    if (delimiter === "{") return groupEnd(this.text, at);
    const end = this.text.indexOf(delimiter, at + 1);
    return end === -1 ? this.text.length : end + 1;
  }

  #environment(at: number, nameAt: number, begins: boolean): number {
    const { text } = this;
    const open = afterBlanks(text, nameAt);
    if (text[open] !== "{") return nameAt;
    const close = groupEnd(text, open);
    const name = text.slice(open + 1, close - 1).trim();
    const bare = name.replace(/\*$/, "");
    if (name === "thebibliography") this.#inBibliography = begins;
    if (NAMES_MODE.has(bare)) this.#names += begins ? 1 : -1;
    if (!begins || !(MATH_LIKE.has(bare) || VERBATIM.has(bare))) return skipArguments(text, close);
    const ending = text.indexOf(`\\end{${name}}`, close);
    return ending === -1 ? text.length : ending + `\\end{${name}}`.length;
  }

  #word(at: number): number {
    const { text } = this;
    let end = at + 1;
    while (end < text.length && WORD_PART.test(text[end])) end++;
    let word = text.slice(at, end);
    word = word.replace(/['’]+$/, "");
    const skipped = this.#bibAuthors;
    if (!skipped && isCheckable(text, at, word, this.#names > 0)) {
      this.words.push({ from: at, to: at + word.length, word });
    }
    return end;
  }
}

function sameState(a: ScanState, b: ScanState): boolean {
  return (
    a.names === b.names && a.inBibliography === b.inBibliography && a.bibAuthors === b.bibAuthors
  );
}

function bodyStart(text: string): number {
  const begin = text.indexOf("\\begin{document}");
  return begin === -1 ? 0 : begin + "\\begin{document}".length;
}

export function scanProse(text: string): ProseScan {
  const scanner = new ProseScanner(text);
  scanner.scan(bodyStart(text));
  return scanner;
}

/**
 * `scanProse(text)` for a text that `edit` made from the one that `previous` scanned. Only the
 * stretch around the edit is read: from the last checkpoint before it to the first after it at
 * which the scanner is in the state it was in there before.
 */
export function rescanProse(previous: ProseScan, text: string, edit: TextEdit): ProseScan {
  const start = previous.checkpoints.findLast(({ at }) => at <= edit.from - REACH);
  // The first checkpoint stands where the body starts, which an edit may have moved.
  if (!start || previous.checkpoints[0].at !== bodyStart(text)) return scanProse(text);
  const scanner = new ProseScanner(text, start);
  const kept = previous.checkpoints.slice(0, previous.checkpoints.indexOf(start));
  scanner.words.push(...previous.words.slice(0, start.words));
  scanner.checkpoints.push(...kept);
  scanner.scan(start.at, {
    after: edit.toAfter + REACH,
    shift: edit.toAfter - edit.toBefore,
    previous,
    byPosition: new Map(previous.checkpoints.map((checkpoint) => [checkpoint.at, checkpoint])),
  });
  return scanner;
}
