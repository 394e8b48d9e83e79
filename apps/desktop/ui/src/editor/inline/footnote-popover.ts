/** The popover that edits a footnote's text in place of its number. */
import { EditorSelection, Prec, type EditorState, type Extension } from "@codemirror/state";
import { EditorView, keymap, type TooltipView } from "@codemirror/view";
import { element } from "@/kit/element";
import type { ItemOf } from "@/latex/visual/items";
import { setFootnoteText } from "@/latex/visual/note-edits";
import { writtenOnClose } from "../pending-edits";
import { itemsOf } from "../visual/visual-items";
import { anchoredPopover, onAcceptKeys, onFocusLeaving } from "./anchored-popover";

export interface FootnoteTarget {
  from: number;
  to: number;
}

/** The highest the text area grows before it scrolls. */
const TALLEST_PX = 200;

function footnoteAt(state: EditorState, { from, to }: FootnoteTarget): ItemOf<"footnote"> | null {
  const item = itemsOf(state).find(
    (candidate) => candidate.kind === "footnote" && candidate.from === from && candidate.to === to,
  );
  return (item as ItemOf<"footnote"> | undefined) ?? null;
}

const footnotePopoverState = anchoredPopover<FootnoteTarget>({
  create: (view, target) => popover(view, target),
});

export const openFootnotePopover = footnotePopoverState.open;
export const closeFootnotePopover = footnotePopoverState.close;

function popover(view: EditorView, opened: FootnoteTarget): TooltipView {
  const item = footnoteAt(view.state, opened);
  const name = `Footnote ${item?.number ?? ""}`.trim();
  const dom = element("div", "cm-visual-popover cm-visual-popover-note");
  dom.setAttribute("role", "dialog");
  dom.setAttribute("aria-label", name);
  const head = element("div", "cm-visual-popover-head");
  head.append(
    element("span", "cm-visual-popover-title", name),
    element("span", "cm-visual-popover-hint", "Shift Enter for a new line"),
  );
  const text = element("textarea", "cm-visual-note-text");
  Object.assign(text, { rows: 3, spellcheck: true });
  text.setAttribute("aria-label", "Footnote text");
  text.value = item ? view.state.sliceDoc(item.contentFrom, item.contentTo) : "";
  const grow = () => {
    text.style.height = "auto";
    text.style.height = `${Math.min(text.scrollHeight, TALLEST_PX)}px`;
  };
  text.addEventListener("input", grow);
  dom.append(head, text);
  let finished = false;

  function close(select: boolean): void {
    finished = true;
    const target = footnotePopoverState.target(view.state) ?? opened;
    const selection = select ? EditorSelection.single(target.from, target.to) : undefined;
    view.dispatch({ effects: closeFootnotePopover.of(null), selection });
    view.focus();
  }

  function commit(select: boolean): void {
    if (finished) return;
    const target = footnotePopoverState.target(view.state) ?? opened;
    const current = footnoteAt(view.state, target);
    if (!current) return close(false);
    const content = { from: current.contentFrom, to: current.contentTo };
    const changes = setFootnoteText(view.state.doc.toString(), content, text.value);
    if (changes.length > 0) view.dispatch({ changes, userEvent: "input.footnote" });
    close(select);
  }

  onAcceptKeys(text, {
    accept: () => commit(true),
    cancel: () => {
      if (!finished) close(true);
    },
    shiftEnterBreaksLine: true,
  });
  onFocusLeaving(dom, () => commit(false));
  writtenOnClose(view, dom, () => commit(false));
  dom.addEventListener("mousedown", (event) => event.stopPropagation());
  return {
    dom,
    // The editor's own update is still running when the popover is mounted.
    mount: () =>
      requestAnimationFrame(() => {
        grow();
        text.focus();
        text.setSelectionRange(text.value.length, text.value.length);
      }),
    destroy: () => {
      finished = true;
    },
  };
}

function openForSelection(view: EditorView): boolean {
  const { main } = view.state.selection;
  if (view.state.selection.ranges.length > 1 || main.empty) return false;
  if (!footnoteAt(view.state, main)) return false;
  view.dispatch({ effects: openFootnotePopover.of({ from: main.from, to: main.to }) });
  return true;
}

/** The popover, and Enter on a selected footnote. */
export function footnotePopover(): Extension {
  return [
    footnotePopoverState.field,
    Prec.high(keymap.of([{ key: "Enter", run: openForSelection }])),
  ];
}
