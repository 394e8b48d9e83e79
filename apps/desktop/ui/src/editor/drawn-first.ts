/**
 * A switch into a rich mode draws the text around the reader's place first, so that the new mode
 * shows in the first frame, and draws the rest of the document in a later turn. Until then the
 * configuration holds the stretch drawn first; the blocks and Visual mode's hidden lines are
 * drawn for it alone, and for all of the text once it is taken out again.
 */
import { Facet, type EditorState, type Transaction } from "@codemirror/state";
import type { EditorView, ViewUpdate } from "@codemirror/view";
import { whenInputIsShown } from "@/kit/input-first";
import type { Range } from "@/latex/scan/ranges";

/**
 * The stretch to draw first. It is part of the configuration, since the features that a switch
 * of mode brings are made from the configuration before the switch's transaction reaches them.
 */
export const firstStretch = Facet.define<Range, Range | null>({
  combine: (stretches) => stretches.at(0) ?? null,
});

/** The stretch that is to be drawn so far, or null for all of the document. */
export function reachOf(state: EditorState): Range | null {
  return state.facet(firstStretch);
}

/** Whether `transaction` asks for the rest of the document to be drawn. */
export function reachCompleted({ startState, state }: Transaction): boolean {
  return reachOf(startState) !== null && reachOf(state) === null;
}

/** Whether the view has come to show lines beyond the stretch drawn so far. */
export function leftReach({ state, view }: ViewUpdate): boolean {
  const reach = reachOf(state);
  const { from, to } = view.viewport;
  return reach !== null && (from < reach.from || to > reach.to);
}

/**
 * The lines that the view shows and at least as many again above and below them: the new mode
 * keeps the reader's place, and the margin holds the lines that its drawing brings into view.
 */
export function stretchInView({ state, viewport }: EditorView): Range {
  const { doc } = state;
  const first = doc.lineAt(viewport.from).number;
  const last = doc.lineAt(viewport.to).number;
  const margin = Math.max(MARGIN_LINES, last - first);
  return {
    from: doc.line(Math.max(1, first - margin)).from,
    to: doc.line(Math.min(doc.lines, last + margin)).to,
  };
}

/** The least number of lines drawn first around the view, for a view with few lines in it. */
const MARGIN_LINES = 120;

/**
 * Draws the rest once the first frame has been shown and no key waits to be shown, with
 * `complete`, which it calls only if the stretch is still pending by then.
 */
export function completeAfterFrame(pending: () => boolean, complete: () => void): void {
  requestAnimationFrame(() =>
    setTimeout(() => {
      void whenInputIsShown().then(() => {
        if (pending()) complete();
      });
    }),
  );
}
