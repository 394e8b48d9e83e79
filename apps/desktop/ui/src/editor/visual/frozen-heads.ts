/**
 * While a mouse button is held in a rich mode, what shows its source stays as it was at the
 * press, so that the text does not move under the pointer while the user drags. Releasing the
 * button, or leaving the window, lets it follow the cursors again.
 */
import { StateEffect, StateField, type EditorState, type Extension } from "@codemirror/state";
import { EditorView, ViewPlugin } from "@codemirror/view";

/** Holds the given cursor heads in place of the real ones, or lets go of them (null). */
export const freezeHeads = StateEffect.define<readonly number[] | null>();

const frozenHeads = StateField.define<readonly number[] | null>({
  create: () => null,
  update(heads, transaction) {
    for (const effect of transaction.effects) if (effect.is(freezeHeads)) heads = effect.value;
    if (!heads || transaction.changes.empty) return heads;
    return heads.map((head) => transaction.changes.mapPos(head));
  },
});

/** The heads the drawing follows: those of the last press while the button is held. */
export function drawnHeads(state: EditorState): readonly number[] {
  return state.field(frozenHeads, false) ?? state.selection.ranges.map((range) => range.head);
}

/** The heads of the press while a mouse button is held; null otherwise. */
export function heldHeads(state: EditorState): readonly number[] | null {
  return state.field(frozenHeads, false) ?? null;
}

/** Whether the update changed the heads that the drawing follows. */
export function headsThawed(before: EditorState, after: EditorState): boolean {
  return before.field(frozenHeads, false) !== after.field(frozenHeads, false);
}

const freezing = ViewPlugin.fromClass(
  class {
    private readonly thaw = () => {
      if (this.view.state.field(frozenHeads)) this.view.dispatch({ effects: freezeHeads.of(null) });
    };

    constructor(private readonly view: EditorView) {
      const window = view.dom.ownerDocument.defaultView;
      window?.addEventListener("mouseup", this.thaw);
      window?.addEventListener("blur", this.thaw);
    }

    destroy(): void {
      const window = this.view.dom.ownerDocument.defaultView;
      window?.removeEventListener("mouseup", this.thaw);
      window?.removeEventListener("blur", this.thaw);
    }
  },
  {
    eventHandlers: {
      mousedown(event, view) {
        if (event.button !== 0) return false;
        const heads = view.state.selection.ranges.map((range) => range.head);
        view.dispatch({ effects: freezeHeads.of(heads) });
        return false;
      },
    },
  },
);

/** The freezing of the drawn heads under a held mouse button. */
export function frozenHeadsOf(): Extension {
  return [frozenHeads, freezing];
}
