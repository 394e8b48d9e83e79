/**
 * A popover that stands under a stretch of the text, follows it through edits and closes when
 * it goes. Its element is kept as long as it is open, so what the user typed into it stays.
 */
import {
  Prec,
  StateEffect,
  StateField,
  type EditorState,
  type Transaction,
} from "@codemirror/state";
import {
  keymap,
  showTooltip,
  type EditorView,
  type Tooltip,
  type TooltipView,
} from "@codemirror/view";
import type { Range } from "@/latex/scan/ranges";

export interface AnchoredPopover<Target extends Range> {
  open: ReturnType<typeof StateEffect.define<Target>>;
  close: ReturnType<typeof StateEffect.define<null>>;
  field: StateField<{ target: Target; tooltip: Tooltip } | null>;
  /** Where the open popover's stretch stands now. */
  target(state: EditorState): Target | null;
}

export function anchoredPopover<Target extends Range>(options: {
  create(view: EditorView, target: Target): TooltipView;
  /** Whether the popover stays open after `transaction`, with its stretch moved to `target`. */
  stays?(target: Target, transaction: Transaction): boolean;
}): AnchoredPopover<Target> {
  const open = StateEffect.define<Target>();
  const close = StateEffect.define<null>();
  const field = StateField.define<{ target: Target; tooltip: Tooltip } | null>({
    create: () => null,
    update(value, transaction) {
      for (const effect of transaction.effects) {
        if (effect.is(open)) {
          const target = effect.value;
          const tooltip: Tooltip = {
            pos: target.from,
            above: false,
            create: (view) => options.create(view, target),
          };
          return { target, tooltip };
        }
        if (effect.is(close)) return null;
      }
      if (!value) return null;
      const { target, tooltip } = value;
      const from = transaction.changes.mapPos(target.from, 1);
      const to = transaction.changes.mapPos(target.to, -1);
      if (to <= from) return null;
      const moved = from === target.from && to === target.to ? target : { ...target, from, to };
      if (options.stays && !options.stays(moved, transaction)) return null;
      if (moved === target) return value;
      tooltip.pos = from;
      return { target: moved, tooltip };
    },
    provide: (field) => [
      showTooltip.from(field, (value) => value?.tooltip ?? null),
      // Escape in the text closes the popover, as it does in the popover's own fields.
      Prec.high(
        keymap.of([
          {
            key: "Escape",
            run: (view) => {
              if (!view.state.field(field)) return false;
              view.dispatch({ effects: close.of(null) });
              return true;
            },
          },
        ]),
      ),
    ],
  });
  return {
    open,
    close,
    field,
    target: (state) => state.field(field, false)?.target ?? null,
  };
}

/**
 * The keys of a popover's field: Enter (on either keyboard part) accepts, Escape cancels. With
 * `shiftEnterBreaksLine`, Shift+Enter is left to the field for a new line.
 */
export function onAcceptKeys(
  field: HTMLElement,
  keys: { accept(): void; cancel(): void; shiftEnterBreaksLine?: boolean },
): void {
  field.addEventListener("keydown", (event) => {
    const enter = event.code === "Enter" || event.code === "NumpadEnter";
    if (enter && !(keys.shiftEnterBreaksLine && event.shiftKey)) {
      event.preventDefault();
      keys.accept();
    } else if (event.code === "Escape") {
      event.preventDefault();
      keys.cancel();
    }
  });
}

/** Calls `leave` when the focus goes from `dom` to something outside it. */
export function onFocusLeaving(dom: HTMLElement, leave: () => void): void {
  dom.addEventListener("focusout", (event) => {
    const next = event.relatedTarget;
    if (next instanceof Node && dom.contains(next)) return;
    leave();
  });
}
