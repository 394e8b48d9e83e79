import { StateEffect, StateField, type Extension } from "@codemirror/state";
import { EditorView, ViewPlugin, type ViewUpdate } from "@codemirror/view";

/** How long the caret blinks after the last keystroke or move: the desktop's own default. */
export const BLINK_MS = 10_000;

const RESTING = "cm-caret-rests";
/** True when the caret comes to rest, false when it is woken by something else than an edit. */
const rest = StateEffect.define<boolean>();

const resting = StateField.define({
  create: () => false,
  update(rests, transaction) {
    if (transaction.docChanged || transaction.selection) return false;
    const told = transaction.effects.findLast((effect) => effect.is(rest));
    return told ? told.value : rests;
  },
  provide: (field) =>
    EditorView.editorAttributes.from(field, (rests): Record<string, string> =>
      rests ? { class: RESTING } : {},
    ),
});

// A blinking caret repaints the page twice a second, which keeps an idle program busy.
const restTimer = ViewPlugin.fromClass(
  class {
    #timer: ReturnType<typeof setTimeout> | undefined;
    #live = true;

    constructor(readonly view: EditorView) {
      this.#restart();
    }

    update(update: ViewUpdate) {
      if (update.docChanged || update.selectionSet) this.#restart();
      if (!update.focusChanged) return;
      this.#restart();
      // An update can't start another, so a caret that rests is woken just after.
      if (update.state.field(resting)) queueMicrotask(() => this.#tell(false));
    }

    destroy() {
      this.#live = false;
      clearTimeout(this.#timer);
    }

    #restart() {
      clearTimeout(this.#timer);
      this.#timer = setTimeout(() => this.#tell(true), BLINK_MS);
    }

    #tell(rests: boolean) {
      if (this.#live) this.view.dispatch({ effects: rest.of(rests) });
    }
  },
);

const restTheme = EditorView.baseTheme({
  // The layer's animation is set on the element itself, which only an important rule outweighs.
  [`&.${RESTING} > .cm-scroller > .cm-cursorLayer`]: { animation: "none !important" },
});

/** Keeps the caret still once nothing has happened for a while, until the next key or move. */
export function caretRest(): Extension {
  return [resting, restTimer, restTheme];
}
