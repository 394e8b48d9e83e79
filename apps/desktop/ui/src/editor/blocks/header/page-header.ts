/**
 * In the rich modes the main file starts with its page header in the place of the preamble. The
 * preamble comes back when the user asks for it or a search finds something in it.
 */
import { EditorState, Prec, RangeSetBuilder, StateEffect, StateField } from "@codemirror/state";
import type { EditorSelection, Extension, Text, Transaction } from "@codemirror/state";
import { Decoration, EditorView, keymap, type DecorationSet } from "@codemirror/view";
import { findMarkedBlock } from "@/latex/generated-regions";
import type { Range } from "@/latex/scan/ranges";
import { fileSetup, projectData, startPosition } from "../../context";
import { reachCompleted, reachOf } from "../../drawn-first";
import { searchClear, searchReveal } from "../../source/find/state";
import { documentText } from "../../source/syntax";
import { shownPlace } from "../../visual/folded-lines";
import { bodyStartPosition } from "../start-position";
import { bodyStart } from "./body-start";
import { enterHeader } from "./header-arrows";
import { HeaderWidget, PreambleBar } from "./header-widget";
import { headerProvider, opensDocumentSettings } from "./host";
import { hasPreamble, preambleState, revealThrough, showPreamble, showsHeader } from "./visibility";
import "../styles/header.css";

/** Asks the header to read the document again, after a change that its state doesn't show. */
export const recomputeHeader = StateEffect.define<null>();

interface HeaderState {
  decorations: DecorationSet;
  /** What the header stands in for: the preamble, and the title lines that it shows. */
  hidden: readonly Range[];
}

const NONE: HeaderState = { decorations: Decoration.none, hidden: [] };

/** How far past the preamble an edit may still change what the header shows. */
const REACH = 16;

/** The lines of the managed title, which the header shows once it has an abstract. */
function titleLines(text: string, end: number): Range | null {
  const region = findMarkedBlock(text, "TITLE");
  return region && region.from >= end ? { from: region.from, to: region.to } : null;
}

function headerState(state: EditorState): HeaderState {
  const { end } = state.field(preambleState);
  const text = documentText(state);
  const header = headerProvider(state).read(text);
  if (!header) return NONE;
  const widget = new HeaderWidget({ header, settings: opensDocumentSettings(state) });
  const preamble = { from: 0, to: end - 1 };
  const hidden = [preamble];
  const title = header.abstract === null ? null : titleLines(text, end);
  if (title) hidden.push(title);
  const decorations = hidden.map((range, index) => {
    const replace = Decoration.replace(index === 0 ? { widget, block: true } : { block: true });
    return replace.range(range.from, range.to);
  });
  return { decorations: Decoration.set(decorations), hidden };
}

const lineClass = (name: string) => Decoration.line({ class: `cm-preamble-line ${name}`.trim() });

function preambleLineClass(doc: Text, number: number, selection: EditorSelection): Decoration {
  const line = doc.line(number);
  const comment = /^\s*%/.test(line.text);
  const kind = !comment
    ? ""
    : /[\p{L}\p{N}]/u.test(line.text)
      ? "cm-preamble-note"
      : "cm-preamble-banner";
  const holdsCursor = selection.ranges.some(
    (range) => range.from <= line.to && range.to >= line.from,
  );
  return lineClass(`${kind}${holdsCursor ? "" : " cm-preamble-clip"}`);
}

/**
 * The preamble as it is written, under a bar that brings the header back; without the bar while
 * conflict markers in it keep the header away.
 */
function preambleShown(state: EditorState): HeaderState {
  const { end, conflicted } = state.field(preambleState);
  const { doc, selection } = state;
  const builder = new RangeSetBuilder<Decoration>();
  const bar = Decoration.widget({ widget: new PreambleBar(null), block: true, side: -1 });
  if (!conflicted) builder.add(0, 0, bar);
  const last = doc.lineAt(end - 1).number;
  for (let number = 1; number <= last; number++) {
    const { from } = doc.line(number);
    builder.add(from, from, preambleLineClass(doc, number, selection));
  }
  return { decorations: builder.finish(), hidden: [] };
}

/**
 * Whether a switch of mode draws a stretch first that holds nothing of the header: the header
 * reads the whole text, and waits for the rest to be drawn.
 */
function outOfReach(state: EditorState): boolean {
  const reach = reachOf(state);
  if (!reach || reach.from <= state.field(preambleState).end) return false;
  const title = findMarkedBlock(documentText(state), "TITLE");
  return !title || title.to < reach.from || title.from > reach.to;
}

function compute(state: EditorState): HeaderState {
  if (!hasPreamble(state) || outOfReach(state)) return NONE;
  return showsHeader(state) ? headerState(state) : preambleShown(state);
}

/** Whether an edit could change the header, or reaches into what it hides. */
function touchesHeader(value: HeaderState, transaction: Transaction): boolean {
  const { changes, startState } = transaction;
  const end = startState.field(preambleState).end;
  if (end === 0 || changes.touchesRange(0, end + REACH)) return true;
  return value.hidden.some((range) =>
    changes.touchesRange(Math.max(0, range.from - 1), range.to + 1),
  );
}

/** Of the project's data the header reads the definitions and the bibliography files alone. */
function readDataChanged({ startState, state }: Transaction): boolean {
  const [before, after] = [startState.facet(projectData), state.facet(projectData)];
  return before.definitions !== after.definitions || before.bibFiles !== after.bibFiles;
}

function mustRecompute(value: HeaderState, transaction: Transaction): boolean {
  const { startState, state, effects } = transaction;
  return (
    (transaction.docChanged && touchesHeader(value, transaction)) ||
    effects.some((effect) => effect.is(recomputeHeader)) ||
    reachCompleted(transaction) ||
    startState.field(preambleState) !== state.field(preambleState) ||
    readDataChanged(transaction) ||
    startState.facet(fileSetup) !== state.facet(fileSetup) ||
    (transaction.selection !== undefined && hasPreamble(state) && !showsHeader(state))
  );
}

const headerField = StateField.define<HeaderState>({
  create: compute,
  update(value, transaction) {
    if (mustRecompute(value, transaction)) return compute(transaction.state);
    if (!transaction.docChanged) return value;
    const { changes } = transaction;
    return {
      decorations: value.decorations.map(changes),
      hidden: value.hidden.map(({ from, to }) => ({
        from: changes.mapPos(from, -1),
        to: changes.mapPos(to, 1),
      })),
    };
  },
  provide: (field) => [
    EditorView.decorations.from(field, (value) => value.decorations),
    EditorView.atomicRanges.of((view) => view.state.field(field).decorations),
  ],
});

/**
 * Backspace or Delete beside the header never eats the preamble behind it, nor the lines of
 * `\begin{document}` and `\maketitle` that it stands for.
 */
const protection = EditorState.transactionFilter.of((transaction) => {
  const { startState, changes } = transaction;
  if (!transaction.isUserEvent("delete") || !startState.selection.main.empty) return transaction;
  const { hidden } = startState.field(headerField);
  const behind = showsHeader(startState) ? [{ from: 0, to: bodyStart(startState) - 1 }] : [];
  const touches = [...hidden, ...behind].some((range) =>
    changes.touchesRange(range.from, range.to + 1),
  );
  return touches ? [] : transaction;
});

/**
 * ArrowUp from the first line below the header goes into its first field, also over the hidden
 * lines of `\begin{document}` and `\maketitle` between them.
 */
function upIntoHeader(view: EditorView): boolean {
  if (!showsHeader(view.state)) return false;
  const { main } = view.state.selection;
  const above = view.moveVertically(main, false);
  if (above.head >= bodyStart(view.state) && above.head !== main.head) return false;
  const header = view.dom.querySelector<HTMLElement>(".cm-page-header");
  return header !== null && enterHeader(header);
}

/**
 * A search that finds something in what the header hides (the preamble, or the title lines that
 * it shows) reveals all of it; clearing the search hides it again.
 */
const searchFeatures = [
  searchReveal.of((state, match) => {
    if (!showsHeader(state)) return [];
    const { hidden } = state.field(headerField);
    if (!hidden.some((range) => match.from <= range.to && match.to > range.from)) return [];
    const through = Math.max(...hidden.map((range) => range.to));
    const reach = through >= state.field(preambleState).end ? [revealThrough.of(through)] : [];
    return [showPreamble.of("revealed"), ...reach];
  }),
  searchClear.of((view) => {
    const { shown, end, through } = view.state.field(preambleState);
    if (shown !== "revealed") return;
    // A cursor in what the header hides again goes to the first line below it.
    const { from } = view.state.selection.main;
    const below = from < end ? end : from <= through ? through + 1 : null;
    const anchor = below === null ? null : Math.min(below, view.state.doc.length);
    view.dispatch({
      effects: showPreamble.of(null),
      selection: anchor === null ? undefined : { anchor },
    });
  }),
];

/** The page header of the rich modes. Needs `preambleState`. */
export function pageHeader(): Extension {
  return [
    headerField,
    protection,
    // Ahead of the default motion, which would step into the hidden lines below the header.
    Prec.high(keymap.of([{ key: "ArrowUp", run: upIntoHeader }])),
    searchFeatures,
    // A file opened for the first time starts below the header at the body's first words, else
    // between blocks of its body.
    startPosition.of((state) =>
      shownPlace(state, showsHeader(state) ? bodyStart(state) : (bodyStartPosition(state, 0) ?? 0)),
    ),
  ];
}
