import { TreeFragment, type Tree } from "@lezer/common";
import { describe, expect, it } from "vitest";
import { readDefinitions } from "../readers/definitions";
import { LatexParser } from "../syntax/parser";
import { walkOnFrom, type Edit } from "./resumed-walk";
import { walkRecorded, type WalkRecord } from "./walk";

const tex = String.raw;

/** A paragraph of each kind of thing whose items hang on what came before. */
function paragraph(index: number): string {
  return [
    tex`\section{Part ${index}}\label{sec:${index}}`,
    tex`Shelf seas\footnote{Note ${index}.} answer the \emph{ocean} with $a_${index}$ and \acs{tla}.`,
    tex`A line that joins the next one`,
    tex`and {\bf bold ${index}} text, % a remark`,
    tex`then \textbf{more} ` + "``quoted'' --- words.",
    "",
    tex`\begin{tabular}{ll} a & b \\ \end{tabular}`,
    tex`{\itshape A declared paragraph ${index}}`,
    "",
    tex`\iffalse hidden ${index} \fi shown after.`,
    "",
    tex`\ifcase 1 zero \or one ${index}`,
    "",
    tex`the chosen case runs on`,
    tex`to its end \else other \fi`,
    "",
  ].join("\n");
}

const PREAMBLE = tex`\documentclass{article}
\usepackage{acro}
\acro{tla}[TLA]{three-letter acronym}
\begin{document}
`;

const DOCUMENT = `${PREAMBLE}${Array.from({ length: 12 }, (_, index) => paragraph(index)).join("\n")}\\end{document}\n`;

/** Where the text of the sixth paragraph begins. */
const MIDDLE = DOCUMENT.indexOf("Shelf seas", DOCUMENT.indexOf("Part 6"));

const parser = new LatexParser();

function recorded(text: string, tree: Tree): WalkRecord {
  return walkRecorded(text, { tree, claim: () => false });
}

/** The tree of `text` after `edits` of `before`, parsed again from the earlier tree's pieces. */
function reparsed(before: Tree, text: string, edits: readonly Edit[]): Tree {
  const fragments = TreeFragment.applyChanges(TreeFragment.addTree(before), edits);
  return parser.parse(text, fragments);
}

/** The tree of `text` as far as a parse that stopped at `position` got. */
function partial(text: string, position: number): Tree {
  const parse = parser.startParse(text);
  parse.stopAt(position);
  for (;;) {
    const tree = parse.advance();
    if (tree) return tree;
  }
}

interface Step {
  text: string;
  record: WalkRecord;
  tree: Tree;
}

/** The one stretch that differs between `a` and `b`, as an edit. */
function difference(a: string, b: string): Edit[] {
  let start = 0;
  while (start < Math.min(a.length, b.length) && a[start] === b[start]) start++;
  let end = 0;
  while (end < Math.min(a.length, b.length) - start && a.at(-1 - end) === b.at(-1 - end)) end++;
  return a === b ? [] : [{ fromA: start, toA: a.length - end, fromB: start, toB: b.length - end }];
}

/**
 * Replaces `from`..`to` of the step's text, and walks the result both ways; the walk taken up
 * may also take up `older`, a walk of an earlier text.
 */
function edit(step: Step, from: number, to: number, insert: string, older?: WalkRecord | null) {
  const text = step.text.slice(0, from) + insert + step.text.slice(to);
  const edits = [{ fromA: from, toA: to, fromB: from, toB: from + insert.length }];
  const tree = reparsed(step.tree, text, edits);
  const earlier = older ? { record: older, edits: difference(older.text, text) } : null;
  const resumed = walkOnFrom(step.record, text, edits, { tree, claim: () => false }, earlier);
  const whole = recorded(text, parser.parse(text));
  return { text, tree, resumed, whole };
}

function start(text = DOCUMENT): Step {
  const tree = parser.parse(text);
  return { text, tree, record: recorded(text, tree) };
}

describe("a walk taken up after an edit", () => {
  // Each of these changes what follows the edit, some as far as the end of the text.
  it.each([
    ["a letter", "x"],
    ["a footnote, which numbers the later ones anew", tex`\footnote{Early.}`],
    ["the first use of an acronym", tex`\ac{tla} `],
    ["an unclosed group", "{"],
    ["a closing brace", "}"],
    ["a declaration for the rest of the paragraph", tex`\bfseries `],
    ["an unclosed condition, which hides all after it", tex`\iffalse `],
    ["a blank line, which starts a paragraph", "\n\n"],
    ["a comment that takes the rest of the line", "% "],
    ["an unfinished command", "\\"],
    ["a verbatim environment without its end", tex`\begin{comment}`],
    ["a review mark", tex`\added{new words}`],
  ])("gives the items of a whole walk after %s", (_name, insert) => {
    const { resumed, whole } = edit(start(), MIDDLE, MIDDLE, insert);
    expect(resumed).not.toBeNull();
    expect(resumed?.items).toEqual(whole.items);
    expect(resumed?.places).toEqual(whole.places);
  });

  it.each([
    ["a paragraph break", DOCUMENT.indexOf("\n\n\\begin{tabular}", MIDDLE), 2],
    ["a footnote", DOCUMENT.indexOf("\\footnote", MIDDLE), 18],
    ["the closing brace of a group", DOCUMENT.indexOf("}", DOCUMENT.indexOf("{\\bf", MIDDLE)), 1],
    ["a condition's end", DOCUMENT.indexOf("\\fi", MIDDLE), 3],
  ])("gives the items of a whole walk after deleting %s", (_name, from, length) => {
    const { resumed, whole } = edit(start(), from, from + length, "");
    expect(resumed?.items).toEqual(whole.items);
  });

  it("gives the items of a whole walk after an edit in a chosen case that runs over paragraphs", () => {
    const from = DOCUMENT.indexOf("to its end", MIDDLE);
    const { resumed, whole } = edit(start(), from, from, "x");
    expect(resumed?.items).toEqual(whole.items);
  });

  it("moves the items after a paragraph that comes out alike instead of walking to the end", () => {
    const { resumed, whole } = edit(start(), MIDDLE, MIDDLE, "x");
    expect(resumed?.items).toEqual(whole.items);
    // The walker made the items of the first half and one paragraph; the rest were moved.
    expect(resumed?.walker.items.length).toBeLessThan(whole.made.length * 0.7);
  });

  it.each([
    ["", false],
    [", and past the edits also from the last whole walk", true],
  ])("stays true over a run of edits, each taken up from the walk before%s", (_name, keeps) => {
    let step = start();
    let older: WalkRecord | null = null;
    let seed = 7;
    const random = (below: number) => {
      seed = (seed * 1103515245 + 12345) % 2 ** 31;
      return seed % below;
    };
    const inserts = ["a", " ", "\\", "{", "}", "$", "\n", "\n\n", "%", "\\footnote{n}", "\\fi"];
    for (let round = 0; round < 80; round++) {
      const body = step.text.indexOf("\\begin{document}") + 20;
      const from = body + random(step.text.length - body - 20);
      const to = random(3) === 0 ? Math.min(step.text.length, from + random(6)) : from;
      const insert = inserts[random(inserts.length)];
      const { text, tree, resumed, whole } = edit(step, from, to, insert, keeps ? older : null);
      expect(resumed?.items ?? whole.items, `round ${round}`).toEqual(whole.items);
      expect(resumed?.places ?? whole.places, `round ${round}`).toEqual(whole.places);
      const wasWhole = step.record.reached >= step.text.length;
      older = resumed?.metAgain ? null : (older ?? (wasWhole ? step.record : null));
      step = { text, tree, record: resumed ?? whole };
    }
  });

  it("takes the items on from the last whole walk once the group that an edit opened is closed", () => {
    const opened = edit(start(), MIDDLE, MIDDLE, "{");
    expect(opened.resumed?.metAgain).toBeFalsy();
    const closing = MIDDLE + "{Shelf".length;
    const step = { text: opened.text, tree: opened.tree, record: opened.resumed as WalkRecord };
    const closed = edit(step, closing, closing, "}", start().record);
    expect(closed.resumed?.items).toEqual(closed.whole.items);
    expect(closed.resumed?.places).toEqual(closed.whole.places);
    expect(closed.resumed?.metAgain).toBe(true);
    expect(closed.resumed?.walker.items.length).toBeLessThan(closed.whole.made.length * 0.7);
  });

  it("takes the items on from the last whole walk once a parse that stopped after an edit gets to the end", () => {
    const step = start();
    const text = step.text.slice(0, MIDDLE) + "x" + step.text.slice(MIDDLE);
    const edits = [{ fromA: MIDDLE, toA: MIDDLE, fromB: MIDDLE, toB: MIDDLE + 1 }];
    const options = { claim: () => false };
    const stopped = walkOnFrom(step.record, text, edits, {
      ...options,
      tree: partial(text, MIDDLE + 20),
    });
    expect(stopped?.reached).toBeLessThan(text.length);
    const tree = parser.parse(text);
    const rest = walkOnFrom(
      stopped as WalkRecord,
      text,
      [],
      { ...options, tree },
      {
        record: step.record,
        edits,
      },
    );
    const whole = recorded(text, tree);
    expect(rest?.items).toEqual(whole.items);
    expect(rest?.places).toEqual(whole.places);
    expect(rest?.metAgain).toBe(true);
    expect(rest?.walker.items.length).toBeLessThan(whole.made.length * 0.7);
  });

  it("walks only the rest of the text once a parse that stopped early gets to the end", () => {
    const stopped = MIDDLE + 200;
    const record = recorded(DOCUMENT, partial(DOCUMENT, stopped));
    expect(record.reached).toBeLessThan(DOCUMENT.length);
    const tree = parser.parse(DOCUMENT);
    const resumed = walkOnFrom(record, DOCUMENT, [], { tree, claim: () => false });
    expect(resumed?.items).toEqual(recorded(DOCUMENT, tree).items);
    expect(resumed?.reached).toBe(DOCUMENT.length);
  });

  it("is not taken up by a tree that ends before the paragraph it would take up at", () => {
    const step = start();
    const text = step.text.slice(0, MIDDLE) + "\\" + step.text.slice(MIDDLE);
    const edits = [{ fromA: MIDDLE, toA: MIDDLE, fromB: MIDDLE, toB: MIDDLE + 1 }];
    const tree = partial(text, MIDDLE - 300);
    expect(walkOnFrom(step.record, text, edits, { tree, claim: () => false })).toBeNull();
  });

  it("is not taken up from before the body, where the edit may change everything", () => {
    const from = DOCUMENT.indexOf("\\usepackage");
    const { resumed } = edit(start(), from, from, "x");
    expect(resumed).toBeNull();
  });

  describe("with a `\\let` outside any group, which holds for the rest of the text", () => {
    const body = Array.from({ length: 8 }, (_, index) => tex`Para ${index} cites \c{key${index}}.`);
    const text =
      tex`\documentclass{article}
\newcommand{\comando}[1]{\texttt{#1}}
\newcommand{\other}[1]{\textsf{#1}}
\begin{document}
` +
      [...body.slice(0, 3), tex`\let\c\comando`, ...body.slice(3)].join("\n\n") +
      "\n\\end{document}\n";
    const definitions = new Map(
      readDefinitions({ path: "", text }).map((entry) => [entry.name, entry]),
    );
    const walk = (source: string, tree: Tree) =>
      walkRecorded(source, { tree, claim: () => false, definitions });

    it.each([
      ["an edit after it", text.indexOf("Para 5"), "x"],
      ["an edit before it", text.indexOf("Para 2"), "x"],
      ["another `\\let` before the later uses", text.indexOf("Para 5"), tex`\let\c\other` + "\n\n"],
      [
        "a `\\let` to a built-in before the later uses",
        text.indexOf("Para 5"),
        tex`\let\c\textbf` + "\n\n",
      ],
    ])("gives the items of a whole walk after %s", (_name, at, insert) => {
      const tree = parser.parse(text);
      const record = walk(text, tree);
      const after = text.slice(0, at) + insert + text.slice(at);
      const edits = [{ fromA: at, toA: at, fromB: at, toB: at + insert.length }];
      const newTree = reparsed(tree, after, edits);
      const resumed = walkOnFrom(record, after, edits, {
        tree: newTree,
        claim: () => false,
        definitions,
      });
      expect(resumed).not.toBeNull();
      expect(resumed?.items).toEqual(walk(after, parser.parse(after)).items);
    });
  });
});

describe("a walk that goes only as far as asked, taken up later", () => {
  const tree = parser.parse(DOCUMENT);
  const whole = recorded(DOCUMENT, tree);
  const upTo = (until: number) => walkRecorded(DOCUMENT, { tree, claim: () => false, until });

  // The view in the middle, inside a case that runs over paragraphs, near the start, and at the
  // file's end, where the walk asked for is the whole walk.
  it.each([
    ["the middle of the text", MIDDLE],
    ["a chosen case that runs over paragraphs", DOCUMENT.indexOf("the chosen case", MIDDLE)],
    ["the second paragraph", DOCUMENT.indexOf("Part 1")],
    ["the end of the text", DOCUMENT.length],
  ])("ends at a paragraph after %s and then gives a whole walk's items", (_name, until) => {
    const first = upTo(until);
    const rest =
      first.reached < DOCUMENT.length
        ? walkOnFrom(first, DOCUMENT, [], { tree, claim: () => false })
        : first;
    if (rest !== first) {
      expect(first.reached).toBeGreaterThanOrEqual(until);
      expect(first.items).toEqual(whole.items.filter((item) => item.to <= first.reached));
    }
    expect(rest?.items).toEqual(whole.items);
    expect(rest?.places).toEqual(whole.places);
    expect(rest?.reached).toBe(DOCUMENT.length);
  });

  it("walks no further than asked before the rest is drawn", () => {
    const first = upTo(MIDDLE);
    expect(first.reached).toBeLessThan(DOCUMENT.indexOf("Part 7"));
    expect(first.made.length).toBeLessThan(whole.made.length * 0.7);
  });

  it("stays within what was asked over an edit, and then gives a whole walk's items", () => {
    const step = { text: DOCUMENT, tree, record: upTo(MIDDLE + 400) };
    const from = DOCUMENT.indexOf("answer", DOCUMENT.indexOf("Part 3"));
    const text = DOCUMENT.slice(0, from) + "\\footnote{Early.}" + DOCUMENT.slice(from);
    const edits = [{ fromA: from, toA: from, fromB: from, toB: from + 17 }];
    const edited = reparsed(step.tree, text, edits);
    const options = { tree: edited, claim: () => false };
    const typed = walkOnFrom(step.record, text, edits, { ...options, until: MIDDLE + 400 });
    expect(typed?.reached).toBeLessThan(text.length);
    const rest = typed && walkOnFrom(typed, text, [], options);
    expect(rest?.items).toEqual(recorded(text, parser.parse(text)).items);
  });
});
