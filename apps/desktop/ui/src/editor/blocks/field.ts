/** Keeps the drawing of the blocks current, doing as little as each transaction allows. */
import { Facet, StateEffect, StateField } from "@codemirror/state";
import type { EditorState, Transaction } from "@codemirror/state";
import { EditorView } from "@codemirror/view";
import type { Block } from "@/latex/blocks/block";
import { BlockReader } from "@/latex/blocks/block-reader";
import { shiftBlocks } from "@/latex/blocks/shift-blocks";
import type { Change } from "@/latex/scan/changes";
import type { Range } from "@/latex/scan/ranges";
import { fileSetup, projectData } from "../context";
import { isMainFile } from "../preamble-needs";
import { documentText } from "../source/syntax";
import { reachCompleted, reachOf } from "../drawn-first";
import { inView } from "../in-view";
import { carriedRendering, changedBlocks } from "./changed-blocks";
import { blocksNaming, changedLabels } from "./changed-labels";
import { blockChoices } from "./choices";
import { Drawing, type MathPreview } from "./drawing";
import { preambleState, showsHeader } from "./header/visibility";
import {
  answerOf,
  mapRendering,
  NOTHING_DRAWN,
  spanAt,
  spliceRendering,
  spliceRenderings,
} from "./rendering";
import type { Rendering } from "./rendering";

/** Draws one block and answers whether it is drawn. `revealed` asks for its source. */
export const blockPainter =
  Facet.define<(drawing: Drawing, block: Block, revealed: boolean) => boolean>();

/** Draws what belongs to the text between the blocks of `range`, after the blocks. */
export const textPainter = Facet.define<(drawing: Drawing, range: Range) => void>();

/** Draws all blocks again, after a change that the editor's state doesn't show. */
export const refreshBlocks = StateEffect.define<null>();
/** Shows the blocks that start at these places as source while the selection stays in them. */
export const revealBlocks = StateEffect.define<readonly number[]>();
export const previewMath = StateEffect.define<MathPreview | null>();

interface Inputs {
  revealed: readonly number[];
  preview: MathPreview | null;
}

interface BlockState extends Inputs {
  rendering: Rendering;
  /** Reads the blocks of each version of the text, reusing what an edit left alone. */
  reader: BlockReader;
}

/** Draws the blocks that start in `spans`, which are sorted and disjoint, and the text there. */
function draw(
  state: EditorState,
  base: Rendering,
  inputs: Inputs,
  spans: readonly Range[],
): Rendering {
  const [paint] = state.facet(blockPainter);
  const drawing = new Drawing(state, base.blocks, inputs.preview);
  const drawn = base.drawn.slice();
  const body = isMainFile(state) ? state.field(preambleState).end : 0;
  const inBody = spans
    .map(({ from, to }) => ({ from: Math.max(from, body), to }))
    .filter(({ from, to }) => from <= to);
  let at = 0;
  base.blocks.forEach((block, index) => {
    while (at < inBody.length && inBody[at].to < block.from) at++;
    if (at === inBody.length || block.from < inBody[at].from) return;
    const shown = drawing.begin(index) && (block.parent < 0 || drawn[block.parent]);
    drawn[index] = shown && paint(drawing, block, inputs.revealed.includes(block.from));
  });
  for (const paintText of state.facet(textPainter))
    for (const span of inBody) paintText(drawing, span);
  return drawing.finish(drawn);
}

/** `range` widened to the outermost blocks that it reaches. */
function withWholeBlocks(blocks: readonly Block[], range: Range): Range {
  const reached = blocks.filter((block) => block.from <= range.to && block.to >= range.from);
  return {
    from: Math.min(range.from, reached.at(0)?.from ?? range.from),
    to: reached.reduce((to, block) => Math.max(to, block.to), range.to),
  };
}

/** Draws every block, or while a switch of mode draws its first frame, those in reach. */
function drawAll(state: EditorState, blocks: readonly Block[], inputs: Inputs): Rendering {
  const reach = reachOf(state);
  const span = reach ? withWholeBlocks(blocks, reach) : { from: 0, to: state.doc.length };
  return draw(state, { ...NOTHING_DRAWN, blocks }, inputs, [span]);
}

/** Draws again the blocks for which the selection means something else than it did. */
function followSelection(state: EditorState, rendering: Rendering, inputs: Inputs): Rendering {
  const stale = rendering.watches.filter(
    (watch) => watch.answer !== answerOf(watch.test, watch, state.selection),
  );
  if (stale.length === 0) return rendering;
  const from = stale.reduce((least, watch) => Math.min(least, watch.from), Infinity);
  const to = stale.reduce((most, watch) => Math.max(most, watch.to), 0);
  const span = withWholeBlocks(rendering.blocks, { from, to });
  return spliceRendering(rendering, span, draw(state, rendering, inputs, [span]));
}

function onlyChange({ changes }: Transaction): Required<Change> | null {
  const all: Required<Change>[] = [];
  changes.iterChanges((from, to, _from, _to, text) => all.push({ from, to, insert: `${text}` }));
  return all.length === 1 ? all[0] : null;
}

/** The rendering moved through an edit that changes no block; null for any other edit. */
function shifted(rendering: Rendering, transaction: Transaction): Rendering | null {
  const change = rendering === NOTHING_DRAWN ? null : onlyChange(transaction);
  if (!change) return null;
  const { from, to } = change;
  if (spanAt(rendering.hidden, from, to) >= 0) return null;
  const blocks = shiftBlocks(rendering.blocks, transaction.startState.doc.lineAt(from), change);
  return blocks && mapRendering(rendering, blocks, transaction.changes);
}

function nextInputs(value: BlockState, { changes, effects, newSelection }: Transaction): Inputs {
  const stillSelected = (start: number) =>
    value.rendering.blocks.some((block) => {
      if (block.from !== start) return false;
      const range = { from: changes.mapPos(block.from), to: changes.mapPos(block.to, 1) };
      return answerOf("touches", range, newSelection);
    });
  let revealed = value.revealed.filter(stillSelected).map((start) => changes.mapPos(start));
  let preview = changes.empty ? value.preview : null;
  for (const effect of effects) {
    if (effect.is(revealBlocks)) revealed = [...effect.value];
    if (effect.is(previewMath)) preview = effect.value;
  }
  return { revealed, preview };
}

/** Whether anything but the project's data asks for the blocks to be drawn anew. */
function drawsDifferently(value: BlockState, inputs: Inputs, transaction: Transaction): boolean {
  const { startState, state, effects } = transaction;
  return (
    inputs.revealed.length !== value.revealed.length ||
    inputs.preview !== value.preview ||
    effects.some((effect) => effect.is(refreshBlocks) || effect.is(revealBlocks)) ||
    reachCompleted(transaction) ||
    startState.field(blockChoices) !== state.field(blockChoices) ||
    showsHeader(startState) !== showsHeader(state) ||
    startState.facet(fileSetup) !== state.facet(fileSetup)
  );
}

/**
 * The blocks drawn again for new numbers of `labels`: those that name one. The others keep their
 * widgets, so that the editor compares and lays out only what shows a new number.
 */
function redrawNaming(
  state: EditorState,
  rendering: Rendering,
  inputs: Inputs,
  labels: ReadonlySet<string>,
): Rendering {
  if (labels.size === 0) return rendering;
  const spans: Range[] = [];
  for (const named of blocksNaming(rendering.blocks, documentText(state), labels)) {
    const last = spans.at(-1);
    if (last && named.from <= last.to) continue;
    const span = withHidersOf(rendering, named);
    while (spans.length > 0 && span.from <= (spans.at(-1) as Range).to) {
      const joined = spans.pop() as Range;
      [span.from, span.to] = [Math.min(span.from, joined.from), Math.max(span.to, joined.to)];
    }
    spans.push(span);
  }
  return spliceRenderings(rendering, spans, draw(state, rendering, inputs, spans));
}

/** `span` widened to every block that has hidden something within it, and to those around them. */
function withHidersOf(rendering: Rendering, span: Range): Range {
  let wider = withWholeBlocks(rendering.blocks, span);
  for (let reached = span; reached.from !== wider.from || reached.to !== wider.to;) {
    reached = wider;
    const hiders = rendering.hidden
      .filter((range) => range.from <= reached.to && range.to >= reached.from)
      .map((range) => rendering.blocks[range.block] ?? range);
    wider = withWholeBlocks(rendering.blocks, {
      from: Math.min(reached.from, ...hiders.map((block) => block.from)),
      to: Math.max(reached.to, ...hiders.map((block) => block.to)),
    });
  }
  return wider;
}

/** Reads the blocks again and draws those that read differently; the rest is moved. */
function redrawChanged(
  state: EditorState,
  rendering: Rendering,
  blocks: readonly Block[],
  inputs: Inputs,
  { changes }: Transaction,
): Rendering {
  const change = changedBlocks(rendering.blocks, blocks, changes);
  const base = carriedRendering(rendering, blocks, change, changes);
  const span = withHidersOf(base, change.span);
  return spliceRendering(base, span, draw(state, base, inputs, [span]));
}

const NO_LABELS: ReadonlySet<string> = new Set();

function nextRendering(value: BlockState, inputs: Inputs, transaction: Transaction): Rendering {
  const { reader, rendering } = value;
  const { startState, state, docChanged } = transaction;
  const kept = docChanged ? shifted(rendering, transaction) : rendering;
  const [dataBefore, data] = [startState.facet(projectData), state.facet(projectData)];
  const labels = dataBefore === data ? NO_LABELS : changedLabels(dataBefore, data);
  const same = labels !== null && !drawsDifferently(value, inputs, transaction);
  if (kept && same) {
    const numbered = kept === NOTHING_DRAWN ? kept : redrawNaming(state, kept, inputs, labels);
    const moved = docChanged || transaction.selection;
    return moved ? followSelection(state, numbered, inputs) : numbered;
  }
  if (same && rendering !== NOTHING_DRAWN) {
    const blocks = reader.read(documentText(state));
    const redrawn = redrawChanged(state, rendering, blocks, inputs, transaction);
    return followSelection(state, redrawNaming(state, redrawn, inputs, labels), inputs);
  }
  const current = kept && kept !== NOTHING_DRAWN;
  const reach = reachOf(state);
  // Out of reach the drawing before stays until all is drawn, and so do the stretches that
  // it hides, which the inline drawing would otherwise read the whole text again for.
  if (current && reach) {
    const span = withHidersOf(kept, withWholeBlocks(kept.blocks, reach));
    return spliceRendering(kept, span, draw(state, kept, inputs, [span]));
  }
  return drawAll(state, current ? kept.blocks : reader.read(documentText(state)), inputs);
}

/**
 * The readers of the files last shown in a rich mode. A switch back from Source mode reads again
 * only what was typed there, not the whole file.
 */
const readers = new Map<string, BlockReader>();
const KEPT_READERS = 8;

function readerOf(path: string): BlockReader {
  const reader = readers.get(path) ?? new BlockReader();
  readers.delete(path);
  readers.set(path, reader);
  for (const [oldest] of readers) {
    if (readers.size <= KEPT_READERS) break;
    readers.delete(oldest);
  }
  return reader;
}

/** A fault in drawing must never keep anyone from editing. */
function orSource(render: () => Rendering): Rendering {
  try {
    return render();
  } catch (error) {
    console.error("Block rendering failed, showing the source instead", error);
    return NOTHING_DRAWN;
  }
}

export const blockField = StateField.define<BlockState>({
  create(state) {
    const inputs = { revealed: [], preview: null };
    const reader = readerOf(state.facet(fileSetup).path);
    const rendering = orSource(() => drawAll(state, reader.read(documentText(state)), inputs));
    return { ...inputs, rendering, reader };
  },
  update(value, transaction) {
    const inputs = nextInputs(value, transaction);
    const rendering = orSource(() => nextRendering(value, inputs, transaction));
    return rendering === value.rendering ? value : { ...inputs, rendering, reader: value.reader };
  },
  provide: (field) => [
    EditorView.decorations.from(field, (value) => value.rendering.decorations),
    EditorView.decorations.of((view) => inView(view.state.field(field).rendering.inLines, view)),
  ],
});

/** Empty in source mode. */
export function renderingOf(state: EditorState): Rendering {
  return state.field(blockField, false)?.rendering ?? NOTHING_DRAWN;
}

/** The starts of the blocks shown as source for a search. */
export function revealedOf(state: EditorState): readonly number[] {
  return state.field(blockField, false)?.revealed ?? [];
}

export function blocksOf(state: EditorState): readonly Block[] {
  return renderingOf(state).blocks;
}
