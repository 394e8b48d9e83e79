import { Annotation, StateEffect, StateField, type Extension } from "@codemirror/state";
import { Decoration, EditorView, type DecorationSet } from "@codemirror/view";
import { clamp } from "@/kit/numbers";

const FLASH_MS = 1200;

const flashedLine = Decoration.line({ class: "cm-flash" });
const flashedRange = Decoration.mark({ class: "cm-flash" });
const startFlash = StateEffect.define<DecorationSet>();

// The highlight fades by its animation; it is dropped with the next edit or cursor move.
const flashField = StateField.define({
  create: () => Decoration.none,
  update(flash, transaction) {
    const started = transaction.effects.find((effect) => effect.is(startFlash));
    if (started) return started.value as DecorationSet;
    const stale = transaction.docChanged || transaction.selection || transaction.reconfigured;
    return stale ? Decoration.none : flash;
  },
  provide: (field) => EditorView.decorations.from(field),
});

const flashTheme = EditorView.baseTheme({
  ".cm-flash": { borderRadius: "var(--radius-sm)", animation: `cm-flash ${FLASH_MS}ms ease-in` },
  "@keyframes cm-flash": { from: { backgroundColor: "var(--sync)" }, to: {} },
});

/**
 * Marks a move of the cursor that the writer asked for elsewhere than in the text, as through the
 * outline, a problem or the PDF: the text is to stay where it went.
 */
export const jumpedTo = Annotation.define<true>();

/** Lets `showRange` draw the eye to the place it jumps to. */
export function flashHighlight(): Extension {
  return [flashField, flashTheme];
}

/** Selects a range, centres it, highlights it (or, when it is empty, its line) and focuses it. */
export function showRange(view: EditorView, from: number, to = from): void {
  const { doc } = view.state;
  const anchor = Math.min(from, doc.length);
  const head = Math.min(to, doc.length);
  const highlight =
    anchor < head ? flashedRange.range(anchor, head) : flashedLine.range(doc.lineAt(anchor).from);
  view.dispatch({
    selection: { anchor, head },
    effects: [
      startFlash.of(Decoration.set(highlight)),
      EditorView.scrollIntoView(anchor, { y: "center" }),
    ],
    annotations: jumpedTo.of(true),
  });
  view.focus();
}

/** `showRange` for the start of a line, which is clamped to the document. */
export function showLine(view: EditorView, line: number): void {
  const { doc } = view.state;
  showRange(view, doc.line(clamp(line, 1, doc.lines)).from);
}
