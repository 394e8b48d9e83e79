import { Text } from "@codemirror/state";
import { describe, expect, it } from "vitest";
import { layLines, type LayoutOptions } from "./line-layout";
import { walkText } from "./walk";

const tex = String.raw;

function lay(source: string, options: Partial<LayoutOptions> = {}) {
  const doc = Text.of(source.split("\n"));
  const layout = layLines(doc, walkText(source, {}), {
    spans: [],
    opened: () => false,
    ...options,
  });
  const lineOf = (position: number) => doc.lineAt(position).number;
  return {
    ...layout,
    /** The numbers of the lines that disappear. */
    hidden: layout.runs.flatMap(({ from, to }) => {
      const numbers: number[] = [];
      for (let at = lineOf(from); at <= lineOf(to); at++) numbers.push(at);
      return numbers;
    }),
    lineOf,
  };
}

describe("the lines of visual mode", () => {
  it("hides lines of markup and comments, and keeps one blank line of a run", () => {
    const layout = lay(
      ["", "First words.", "\\noindent", "", "", "", "% a note", "Second words."].join("\n"),
    );
    expect(layout.hidden).toEqual([1, 3, 5, 6, 7]);
    expect(layout.notes).toEqual([
      expect.objectContaining({
        texts: ["a note"],
        at: layout.runs[2].to + 1 + "Second words.".length,
      }),
    ]);
    expect(layout.notes[0].caret).toBe(layout.runs[2].from + "\n\n".length + 1);
  });

  it("turns vertical space into a gap and a new page into a taller one", () => {
    const layout = lay(["Text.", tex`\vspace{24pt}`, "More.", tex`\newpage`, "End."].join("\n"));
    expect(layout.hidden).toEqual([]);
    expect(layout.gaps.map((gap) => [layout.lineOf(gap.from), gap.height, gap.page])).toEqual([
      [2, 1, false],
      [4, 1.6, true],
    ]);
  });

  it("folds the blank line before a heading and gives the heading room", () => {
    const layout = lay(["Intro.", "", tex`\section{Next}`, "Body."].join("\n"));
    expect(layout.hidden).toEqual([2]);
    expect(layout.headings.map(layout.lineOf)).toEqual([3]);
  });

  it("shows the lines that are worked on or that another layer draws", () => {
    const source = ["Text.", "% kept", tex`\noindent`, "More."].join("\n");
    const worked = lay(source, { opened: (from) => from === source.indexOf("%") });
    expect(worked.hidden).toEqual([3]);
    const drawn = lay(source, { spans: [{ from: source.indexOf("\\"), to: source.length }] });
    expect(drawn.hidden).toEqual([2]);
  });

  it("keeps a line of markup in sight where a search found a match in that markup", () => {
    const source = ["Text.", tex`\textbf{}\noindent`, "More."].join("\n");
    expect(lay(source).hidden).toEqual([2]);
    const markup = source.indexOf("textbf");
    expect(lay(source, { found: [{ from: markup, to: markup + 3 }] }).hidden).toEqual([]);
    // A match in other hidden markup of the line leaves it hidden.
    const layout = source.indexOf("noindent");
    expect(lay(source, { found: [{ from: layout, to: layout + 3 }] }).hidden).toEqual([2]);
  });

  it("keeps a fold's edges on the visible lines around it", () => {
    const source = ["Text.", "% one", "% two", "More."].join("\n");
    const layout = lay(source);
    expect(layout.folds).toEqual([{ from: "Text.".length, to: source.indexOf("More.") }]);
    expect(layout.notes[0].texts).toEqual(["one", "two"]);
  });

  it("tells the comments of gap lines and of lines another layer draws in the nearest note", () => {
    const lines = ["Text.", tex`\vspace{1em} % why`, "% hidden", "More.", tex`\figure % about`];
    const source = lines.join("\n");
    const figure = { from: source.indexOf("\\figure"), to: source.indexOf(" % about") };
    const layout = lay(source, { spans: [figure] });
    // The figure's line has no visible line after it, so its comment goes to the one before.
    const [note] = layout.notes;
    expect(layout.notes).toHaveLength(1);
    expect(note.texts).toEqual(["why", "about", "hidden"]);
    expect(layout.lineOf(note.at)).toBe(4);
    expect(note.open).toEqual({ from: source.indexOf("\\vspace"), to: source.length });
    expect(note.caret).toBe(source.indexOf("% why") + 1);
    const comment = source.indexOf("% about");
    expect(layout.orphans).toEqual([{ from: comment, to: source.length }]);
    expect(lay(source).orphans).toEqual([]);
  });

  it("offers a note the comment that ends its own line, unless the line is worked on", () => {
    const tail = (lines: string[], options: Partial<LayoutOptions> = {}) =>
      lay(lines.join("\n"), options).notes.map((note) => note.tail?.text ?? null);
    const hidden = ["Text. % before", "% one", "More. % own"];
    expect(tail(hidden)).toEqual(["own"]);
    expect(tail(hidden, { opened: (from, to) => to === hidden.join("\n").length })).toEqual([null]);
    expect(tail(["Text.", "% one", "More. %"])).toEqual([null]);
    const source = ["Text.", "% one", "More. % own"].join("\n");
    const [note] = lay(source).notes;
    expect(source.slice(note.tail?.from, note.tail?.to)).toBe("% own");
  });
});

describe("the lines of visual mode laid out for a stretch", () => {
  const part = String.raw`\section{Part}
Words of a paragraph
that runs over two lines. % said

% a remark
\noindent
\vspace{1em}


More words.
`;
  const source = Array.from({ length: 12 }, () => part).join("");
  const doc = Text.of(source.split("\n"));
  const items = walkText(source, {});
  const options = { spans: [], opened: () => false };
  const whole = layLines(doc, items, options);

  /** What a layout holds that starts within the lines `first`..`last`. */
  function inLines(layout: ReturnType<typeof layLines>, first: number, last: number) {
    const inside = (at: number) => {
      const number = doc.lineAt(at).number;
      return number >= first && number <= last;
    };
    return {
      runs: layout.runs.filter(({ from }) => inside(from)),
      folds: layout.folds.filter(({ from }) => inside(from)),
      gaps: layout.gaps.filter(({ from }) => inside(from)),
      headings: layout.headings.filter(inside),
      joins: layout.joins.filter(inside),
      notes: layout.notes.filter(({ at }) => inside(at)),
    };
  }

  it.each([
    ["the start", 1, 40],
    ["the middle", 31, 70],
    ["the end", 80, doc.lines],
  ])("lays out the lines inside a stretch at %s as the whole text does", (_, first, last) => {
    const within = { from: doc.line(first).from, to: doc.line(last).to };
    const inStretch = items.filter((item) => item.to >= within.from && item.from <= within.to);
    const stretch = layLines(doc, inStretch, { ...options, within });
    // Lines at the stretch's edges may fold with lines beyond it; those inside lay out as a whole.
    const [from, to] = [first + 3, last - 3];
    expect(inLines(stretch, from, to)).toEqual(inLines(whole, from, to));
    expect(inLines(whole, from, to).runs.length).toBeGreaterThan(2);
    // Beyond the stretch every line shows as it is.
    const beyond = (at: number) => at < within.from || at > within.to;
    expect(stretch.runs.filter(({ from: at }) => beyond(at))).toEqual([]);
    expect(stretch.gaps.filter(({ from: at }) => beyond(at))).toEqual([]);
  });
});
