/** The visual items of the document, kept in the editor state for both rich modes. */
import { syntaxTree } from "@codemirror/language";
import {
  StateEffect,
  StateField,
  type ChangeDesc,
  type EditorState,
  type Transaction,
} from "@codemirror/state";
import { sharedEnds } from "@/latex/blocks/block-reader";
import type { Range } from "@/latex/scan/ranges";
import type { Edit } from "@/latex/visual/resumed-walk";
import type { VisualItem } from "@/latex/visual/items";
import type { WalkRecord } from "@/latex/visual/walk";
import { fileSetup, projectData } from "../context";
import { reachCompleted, reachOf } from "../drawn-first";
import { isClaimed, spansOf } from "../inline/spans";
import { positionMover } from "../position-mover";
import { ItemList } from "./item-mapping";
import { documentText } from "../source/syntax";
import {
  walkDocumentAfter,
  walkDocumentOn,
  walkDocumentRecorded,
  type DocumentWalkOptions,
  type WalkSince,
} from "./walk-document";

export interface VisualItems {
  readonly items: readonly VisualItem[];
  /** The same items, read on demand. */
  list: ItemList;
  /** The ranges that other layers draw, when the items were read. */
  spans: readonly Range[];
  /** Whether the items hold for the whole text, which the syntax tree may not cover yet. */
  complete: boolean;
  /** Whether the items were moved through changes since the last walk. */
  mapped: boolean;
  /** The last walk, and the changes since, from which the next walk takes up what still holds. */
  walked: WalkRecord;
  since: ChangeDesc | null;
  /**
   * The last whole walk, while the walks since went on past the edits without meeting it again,
   * as after a key that opens a group: the walk after the key that closes it takes it up.
   */
  older: WalkSince | null;
}

/** Walks the document again where it changed, once the typing has paused. */
export const rereadItems = StateEffect.define<null>();

function itemsIn(
  list: ItemList,
  spans: readonly Range[],
  walked: WalkRecord,
  since: ChangeDesc | null,
  older: WalkSince | null,
): VisualItems {
  const complete = walked.reached >= walked.text.length;
  return {
    get items() {
      return list.all;
    },
    list,
    spans,
    complete,
    mapped: since !== null,
    walked,
    since,
    older,
  };
}

/**
 * While a switch of mode draws the reader's place first, the walk goes only as far as that
 * stretch, and is taken up from there when the rest is drawn.
 */
function walkOptions(state: EditorState, spans: readonly Range[]): DocumentWalkOptions {
  const until = reachOf(state)?.to;
  const { definitions, aliases } = state.facet(projectData);
  const footnotesBefore = footnotesBeforeFile(state);
  return { spans, claim: isClaimed, definitions, aliases, footnotesBefore, until };
}

/** The footnotes that the document has before the file's first reading, as TeX counts them. */
function footnotesBeforeFile(state: EditorState): number {
  const { before } = state.facet(projectData).citing.notes;
  const { path } = state.facet(fileSetup);
  return Object.hasOwn(before, path) ? before[path] : 0;
}

function read(state: EditorState): VisualItems {
  const spans = spansOf(state);
  const options = walkOptions(state, spans);
  const walked = walkedSinceShown(state, options) ?? walkDocumentRecorded(state, options);
  return itemsIn(ItemList.of(walked.items), spans, walked, null, null);
}

function composed(since: ChangeDesc | null, changes: ChangeDesc | null): ChangeDesc | null {
  return since && changes ? since.composeDesc(changes) : (since ?? changes);
}

/**
 * The last walk of each file shown in a rich mode, with what it was walked with. A switch back
 * from Source mode walks again from where the text was changed there, not from the file's start.
 */
const lastWalks = new Map<string, { walked: WalkRecord; options: DocumentWalkOptions }>();
const KEPT_WALKS = 8;

function keepWalk(state: EditorState, value: VisualItems): VisualItems {
  const { path } = state.facet(fileSetup);
  const { definitions, aliases } = state.facet(projectData);
  const footnotesBefore = footnotesBeforeFile(state);
  // A walk of the stretch drawn first goes with the spans drawn there alone.
  if (reachOf(state) || lastWalks.get(path)?.walked === value.walked) return value;
  lastWalks.delete(path);
  lastWalks.set(path, {
    walked: value.walked,
    options: { spans: value.spans, definitions, aliases, footnotesBefore },
  });
  for (const [oldest] of lastWalks) {
    if (lastWalks.size <= KEPT_WALKS) break;
    lastWalks.delete(oldest);
  }
  return value;
}

/** The file's last walk taken up for its text now; null when only a whole walk can tell. */
function walkedSinceShown(state: EditorState, options: DocumentWalkOptions): WalkRecord | null {
  const kept = lastWalks.get(state.facet(fileSetup).path);
  const { definitions, aliases, footnotesBefore } = kept?.options ?? {};
  if (
    !kept ||
    definitions !== options.definitions ||
    aliases !== options.aliases ||
    footnotesBefore !== options.footnotesBefore
  )
    return null;
  const before = kept.walked.text;
  const text = documentText(state);
  const { start, end } = sharedEnds(before, text);
  const edit = { fromA: start, toA: before.length - end, fromB: start, toB: text.length - end };
  const edits = before === text ? [] : [edit];
  const moved = kept.options.spans?.map((span) => spanThrough(span, edit));
  if (!moved?.every((span) => span !== null)) return null;
  // While a stretch is drawn first, the other layers draw there alone; the walk taken up holds
  // what they draw once all is drawn, and the same as a new walk in the stretch.
  const reach = reachOf(state);
  const inReach = (spans: readonly Range[]) =>
    reach ? spans.filter(({ from, to }) => to >= reach.from && from <= reach.to) : spans;
  if (!sameSpans(inReach(moved), inReach(options.spans ?? []))) return null;
  return walkDocumentAfter(kept.walked, edits, state, options);
}

/** Where `span` stands after `edit`; null when the edit reaches into it. */
function spanThrough(span: Range, { fromA, toA, toB }: Edit): Range | null {
  if (span.to < fromA) return span;
  if (span.from <= toA) return null;
  return { from: span.from + toB - toA, to: span.to + toB - toA };
}

/**
 * The items walked again where the text changed since the last walk, or where the syntax tree
 * grew: the walk takes up the last one at a paragraph before, and ends at one after that it met
 * alike. Other layers' spans that moved otherwise than the text did call for a whole walk.
 */
function walkedAgain(
  value: VisualItems,
  state: EditorState,
  changes: ChangeDesc | null,
): VisualItems {
  const spans = spansOf(state);
  const since = composed(value.since, changes);
  const moved = changes ? mappedSpans(value.spans, changes) : value.spans;
  if (!sameSpans(moved, spans)) return read(state);
  const older = olderAfter(value, changes);
  const walked = walkDocumentOn(value.walked, since, state, walkOptions(state, spans), older);
  if (!walked) return read(state);
  if (walked === value.walked && !since) return value;
  // A walk that went on past the paragraph after the edits keeps the last whole one to meet later.
  const whole = value.walked.reached >= value.walked.text.length;
  const kept = walked.metAgain ? null : (older ?? (whole ? { record: value.walked, since } : null));
  return itemsIn(ItemList.of(walked.items), spans, walked, null, kept);
}

function olderAfter(value: VisualItems, changes: ChangeDesc | null): WalkSince | null {
  const { older } = value;
  return older && changes ? { ...older, since: composed(older.since, changes) } : older;
}

function mappedSpans(spans: readonly Range[], changes: ChangeDesc): Range[] {
  const move = positionMover(changes);
  return spans.map(({ from, to }) => ({ from: move(from, 1), to: move(to, -1) }));
}

function sameSpans(a: readonly Range[], b: readonly Range[]): boolean {
  return (
    a.length === b.length && a.every((span, at) => span.from === b[at].from && span.to === b[at].to)
  );
}

function mapped(value: VisualItems, transaction: Transaction): VisualItems | null {
  const inserted: { fromA: number; toA: number; text: string }[] = [];
  transaction.changes.iterChanges((fromA, toA, _fromB, _toB, text) =>
    inserted.push({ fromA, toA, text: text.toString() }),
  );
  const { changes } = transaction;
  const list = value.list.movedBy(changes, inserted, transaction.startState.doc);
  if (!list) return null;
  const spans = mappedSpans(value.spans, changes);
  if (!sameSpans(spans, spansOf(transaction.state))) return null;
  const since = value.since ? value.since.composeDesc(changes) : changes;
  return itemsIn(list, spans, value.walked, since, olderAfter(value, changes));
}

/**
 * Read again when the parse completes, the rest of a text drawn first in part is drawn, the
 * project's definitions, the footnotes before the file or the other layers' spans change, and when a change may have touched
 * markup; a selection change keeps them.
 */
export const visualItems = StateField.define<VisualItems>({
  create: (state) => keepWalk(state, read(state)),
  update: (value, transaction) => keepWalk(transaction.state, next(value, transaction)),
});

function next(value: VisualItems, transaction: Transaction): VisualItems {
  const { state, startState } = transaction;
  const project = state.facet(projectData);
  const before = startState.facet(projectData);
  // The walk's places hold the footnote count so far: another start makes all of them wrong.
  if (
    project.definitions !== before.definitions ||
    project.aliases !== before.aliases ||
    footnotesBeforeFile(state) !== footnotesBeforeFile(startState)
  )
    return read(state);
  const { changes } = transaction;
  if (transaction.effects.some((effect) => effect.is(rereadItems)))
    return walkedAgain(value, state, transaction.docChanged ? changes : null);
  if (transaction.docChanged)
    return mapped(value, transaction) ?? walkedAgain(value, state, changes);
  if (
    !value.complete &&
    (reachCompleted(transaction) || syntaxTree(state) !== syntaxTree(startState))
  )
    return walkedAgain(value, state, null);
  return sameSpans(value.spans, spansOf(state)) ? value : read(state);
}

export function itemsOf(state: EditorState): readonly VisualItem[] {
  return state.field(visualItems, false)?.items ?? [];
}

/** The items that reach into `from`..`to`, ends included: all that a view needs of a long text. */
export function itemsWithin(state: EditorState, from: number, to: number): readonly VisualItem[] {
  return state.field(visualItems, false)?.list.within(from, to) ?? [];
}
