import { ensureSyntaxTree } from "@codemirror/language";
import { Compartment, EditorState } from "@codemirror/state";
import { describe, expect, it } from "vitest";
import { fileSetup } from "../context";
import { firstStretch, reachOf } from "../drawn-first";
import { drawnSpans, spansOf } from "../inline/spans";
import { latexLanguage } from "../source/language";
import { itemsOf, itemsWithin, rereadItems, visualItems } from "./visual-items";
import { walkDocument } from "./walk-document";

const tex = String.raw;

const PARAGRAPH = tex`\section{Tides}
The shelf sea\footnote{A note.} answers the \emph{ocean tide} with $a = F / k$,
as \cite{munk} shows. % to be checked

{\bf Strong words} and more.

`;

const TEXT = `\\documentclass{article}\n\\begin{document}\n${PARAGRAPH.repeat(40)}\\end{document}\n`;

const stateOf = (doc: string) =>
  EditorState.create({ doc, extensions: [latexLanguage(), visualItems] });

/** The state once the parse has reached the end, as it does in the background in an editor. */
function parsed(state: EditorState): EditorState {
  ensureSyntaxTree(state, state.doc.length, 10_000);
  return state.update({}).state;
}

describe("walking the visual items again after keys typed into a long document", () => {
  it("gives a whole walk's items after markup keys, plain words and a pause, in turn", () => {
    let state = parsed(stateOf(TEXT));
    let at = TEXT.indexOf("answers", TEXT.length / 2);
    for (const key of [..."so \\emph{x} and ", "\\footnote{y}", ..."more words", "}", "\n\n"]) {
      const change = { changes: { from: at, insert: key }, selection: { anchor: at + key.length } };
      state = parsed(state.update(change).state);
      at += key.length;
      expect(itemsOf(state)).toEqual(walkDocument(state));
    }
    state = state.update({ effects: rereadItems.of(null) }).state;
    expect(state.field(visualItems).mapped).toBe(false);
    expect(itemsOf(state)).toEqual(walkDocument(state));
  });
});

describe("a walk after the key that closes a group opened in a long document", () => {
  it("takes the items on from the last whole walk, as a whole walk gives them", () => {
    let state = parsed(stateOf(TEXT));
    const at = TEXT.indexOf("answers", TEXT.length / 2);
    const whole = state.field(visualItems).walked.made.length;
    for (const [offset, key] of [
      [0, "{"],
      [1, "x"],
      [2, "}"],
    ] as const) {
      state = parsed(state.update({ changes: { from: at + offset, insert: key } }).state);
      expect(itemsOf(state)).toEqual(walkDocument(state));
    }
    const { walked } = state.field(visualItems);
    expect(walked.metAgain).toBe(true);
    expect(walked.walker.items.length).toBeLessThan(whole * 0.7);
  });
});

describe("the visual items of a switch into a rich mode that draws the reader's place first", () => {
  const stretch = new Compartment();
  const line = (number: number) => EditorState.create({ doc: TEXT }).doc.line(number);
  const middle = { from: line(100).from, to: line(140).to };

  it.each([
    ["the middle", middle],
    ["the file's end", { from: line(200).from, to: TEXT.length }],
  ])("walks to the stretch at %s first, then gives a whole walk's items", (name, first) => {
    // A file of its own, that no walk kept from the tests before stands for.
    const file = fileSetup.of({
      path: `${name}.tex`,
      root: "main.tex",
      mode: "visual",
      nested: false,
    });
    const source = parsed(
      EditorState.create({ doc: TEXT, extensions: [latexLanguage(), file, stretch.of([])] }),
    );
    const extensions = [firstStretch.of(first), visualItems];
    let state = source.update({ effects: stretch.reconfigure(extensions) }).state;
    const drawnFirst = state.field(visualItems);
    if (first.to < TEXT.length) {
      expect(drawnFirst.complete).toBe(false);
      expect(drawnFirst.walked.reached).toBeGreaterThanOrEqual(first.to);
      expect(drawnFirst.walked.reached).toBeLessThan(line(150).from);
    }
    // A key typed before the rest is drawn.
    const at = TEXT.indexOf("answers", middle.from);
    state = state.update({ changes: { from: at, insert: "\\emph{x}" } }).state;
    state = state.update({ effects: stretch.reconfigure(visualItems) }).state;
    expect(state.field(visualItems).complete).toBe(true);
    expect(itemsOf(state)).toEqual(walkDocument(state));
  });
});

describe("the visual items of a switch back into a rich mode after edits in Source mode", () => {
  const mode = new Compartment();
  // Another layer's stretch that stays where it is as the text before it changes.
  const strong = TEXT.lastIndexOf("{\\bf Strong words}");
  const drawnElsewhere = drawnSpans.of(() => [{ from: strong, to: strong + 18 }]);
  // And a layer that, like the blocks, draws only in the stretch drawn first until all is drawn.
  const formula = "$a = F / k$";
  const drawnInReach = drawnSpans.of((state) => {
    const reach = reachOf(state) ?? { from: 0, to: state.doc.length };
    const text = state.doc.sliceString(reach.from, reach.to);
    return [...text.matchAll(/\$a = F \/ k\$/g)].map(({ index }) => ({
      from: reach.from + index,
      to: reach.from + index + formula.length,
    }));
  });
  const middle = TEXT.indexOf("answers", TEXT.length / 2);
  const secondSection = TEXT.indexOf("\\section", TEXT.indexOf("\\section") + 1);
  it.each([
    ["no edit", []],
    ["markup typed in the middle", [{ from: middle, insert: "\\emph{deep} $x$ " }]],
    // One stretch from the first edit to the last, which the footnotes between are numbered in.
    [
      "a paragraph taken out near the start and a footnote added near the end",
      [
        { from: secondSection, to: secondSection + PARAGRAPH.length },
        { from: TEXT.length - 40, insert: "\\footnote{Late.}" },
      ],
    ],
    ["a macro defined before the rest", [{ from: secondSection, insert: "\\def\\bf{\\it}\n" }]],
    ["a group left open", [{ from: middle, insert: "{\\bf " }]],
  ])("after %s, gives a whole walk's items", (_name, changes) => {
    let state = parsed(
      EditorState.create({
        doc: TEXT,
        extensions: [latexLanguage(), drawnElsewhere, drawnInReach, mode.of(visualItems)],
      }),
    );
    state = parsed(state.update({ effects: mode.reconfigure([]) }).state);
    state = parsed(state.update({ changes }).state);
    const at = state.doc.lineAt(Math.min(middle, state.doc.length));
    const first = { from: at.from, to: state.doc.line(at.number + 40).to };
    state = state.update({
      effects: mode.reconfigure([firstStretch.of(first), visualItems]),
    }).state;
    const drawnFirst = itemsWithin(state, first.from, first.to);
    state = state.update({ effects: mode.reconfigure(visualItems) }).state;
    expect(itemsOf(state)).toEqual(walkDocument(state, { spans: spansOf(state) }));
    expect(drawnFirst).toEqual(itemsWithin(state, first.from, first.to));
  });
});
