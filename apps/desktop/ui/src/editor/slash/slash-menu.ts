// Typing "/" at the start of a line opens a list of blocks to insert there.

import { snippet } from "@codemirror/autocomplete";
import {
  type EditorState,
  Facet,
  Prec,
  StateEffect,
  StateField,
  type Transaction,
} from "@codemirror/state";
import { EditorView, keymap, showTooltip, type Tooltip, type TooltipView } from "@codemirror/view";
import { element, withAttributes } from "@/kit/element";
import { iconElement } from "@/kit/icon";
import { notices } from "@/kit/notices.svelte";
import { snippetTemplate } from "@/latex/completion-triggers";
import {
  isSnippetEntry,
  placedTemplate,
  rankEntries,
  fitsClass,
  type SlashEntry,
  slashEntries,
  slashQuery,
  type UserSnippet,
} from "@/latex/slash/entries";
import { documentClassOf } from "../document-class";
import { positionContext } from "../source/context";
import { dispatchWithNeeds } from "../preamble-needs";
import { insideTableCell, NEEDS_OWN_LINES } from "../tables/cell-binding";
import { SLASH_ICONS, SNIPPET_ICON } from "./icons";

/** What the window around the editor, or a mode, adds to the slash menu. */
export interface SlashHost {
  snippets?(): readonly UserSnippet[];
  /** Called after an insertion, with the range that the entry's text took. */
  inserted?(view: EditorView, entry: SlashEntry, from: number, to: number): void;
}

const NO_SNIPPETS: readonly UserSnippet[] = [];

/** The first host's snippets; every host hears of each insertion. */
export const slashHost = Facet.define<SlashHost, Required<SlashHost>>({
  combine: (values) => ({
    snippets: () => values.find((host) => host.snippets)?.snippets?.() ?? NO_SNIPPETS,
    inserted: (...insertion) => {
      for (const host of values) host.inserted?.(...insertion);
    },
  }),
});

export interface SlashState {
  from: number;
  query: string;
  items: readonly SlashEntry[];
  selected: number;
  /** Text that the host put in to open the menu, taken out again on Escape. */
  inserted: { from: number; to: number } | null;
}

/** Opens the menu at a "/" that is already in the text. */
export const openSlash = StateEffect.define<{
  from: number;
  inserted?: { from: number; to: number };
}>();
const closeSlash = StateEffect.define<null>();
const selectSlash = StateEffect.define<number>();

let entriesFor: { snippets: readonly UserSnippet[]; entries: SlashEntry[] } | null = null;

/**
 * The entries that build in this document, made again only when the host's list of snippets
 * changes: slides only in a slide class.
 */
function allEntries(state: EditorState): SlashEntry[] {
  const snippets = state.facet(slashHost).snippets();
  if (entriesFor?.snippets !== snippets) entriesFor = { snippets, entries: slashEntries(snippets) };
  const { entries } = entriesFor;
  if (entries.every((entry) => entry.documentClass === undefined)) return entries;
  const documentClass = documentClassOf(state);
  return entries.filter((entry) => fitsClass(entry, documentClass));
}

/** The query behind the slash at `from`, while the cursor stays on its line; null otherwise. */
function queryAt(state: EditorState, from: number): string | null {
  const { main } = state.selection;
  if (state.selection.ranges.length > 1 || !main.empty || main.head <= from) return null;
  const line = state.doc.lineAt(from);
  if (main.head > line.to || state.sliceDoc(from, from + 1) !== "/") return null;
  const query = slashQuery(state.sliceDoc(line.from, main.head));
  const slashAt = main.head - (query?.length ?? 0) - 1;
  return slashAt === from ? query : null;
}

function follow(value: SlashState, transaction: Transaction): SlashState | null {
  const from = transaction.changes.mapPos(value.from);
  const query = queryAt(transaction.state, from);
  if (query === null) return null;
  const inserted = value.inserted && {
    from: transaction.changes.mapPos(value.inserted.from),
    to: transaction.changes.mapPos(value.inserted.to),
  };
  if (query === value.query) return { ...value, from, inserted };
  const items = rankEntries(allEntries(transaction.state), query);
  if (items.length === 0 && /\s$/.test(query)) return null;
  return { from, query, items, selected: 0, inserted };
}

export const slashState = StateField.define<SlashState | null>({
  create: () => null,
  update(value, transaction) {
    for (const effect of transaction.effects) {
      if (effect.is(closeSlash)) return null;
      if (effect.is(openSlash)) {
        const { from, inserted = null } = effect.value;
        const items = allEntries(transaction.state);
        return { from, query: "", items, selected: 0, inserted };
      }
      if (effect.is(selectSlash) && value) return { ...value, selected: effect.value };
    }
    if (!value || (!transaction.docChanged && !transaction.selection)) return value;
    return follow(value, transaction);
  },
  provide: (field) => showTooltip.from(field, (value) => (value ? slashTooltip(value) : null)),
});

/** Inserts the entry in place of the text from `from` to `to`; false when nothing went in. */
export function insertSlashEntry(
  view: EditorView,
  entry: SlashEntry,
  from: number,
  to: number,
): boolean {
  const { state } = view;
  const line = state.doc.lineAt(from);
  const before = state.sliceDoc(line.from, from);
  const after = state.sliceDoc(to, Math.max(to, line.to));
  const template = snippetTemplate(placedTemplate(entry.template, before, after));
  let spec: Transaction | null = null;
  snippet(template)({ state, dispatch: (made) => (spec = made) }, null, from, to);
  if (!spec) return false;
  const made = spec as Transaction;
  const end = made.changes.mapPos(to, 1);
  dispatchWithNeeds(
    view,
    {
      changes: made.changes,
      selection: made.selection,
      effects: [...made.effects, closeSlash.of(null)],
      userEvent: "input.slash",
      scrollIntoView: true,
    },
    entry,
  );
  const start = view.state.doc.length - (made.state.doc.length - from);
  const shift = start - from;
  view.state.facet(slashHost).inserted(view, entry, from + shift, end + shift);
  return true;
}

function insertSelected(view: EditorView): boolean {
  const value = view.state.field(slashState, false);
  if (!value) return false;
  const entry = value.items[value.selected];
  if (!entry) {
    view.dispatch({ effects: closeSlash.of(null) });
    return true;
  }
  return insertSlashEntry(view, entry, value.from, view.state.selection.main.head);
}

function moveSelection(by: number) {
  return (view: EditorView) => {
    const value = view.state.field(slashState, false);
    if (!value) return false;
    const count = value.items.length;
    if (count > 0) {
      const next = (((value.selected + by) % count) + count) % count;
      view.dispatch({ effects: selectSlash.of(next) });
    }
    return true;
  };
}

function cancel(view: EditorView): boolean {
  const value = view.state.field(slashState, false);
  if (!value) return false;
  const removal = value.inserted && !value.query ? [value.inserted] : [];
  view.dispatch({
    changes: removal,
    effects: closeSlash.of(null),
    ...(removal.length ? { userEvent: "input.slash.cancel" } : {}),
  });
  return true;
}

const slashKeys = Prec.highest(
  keymap.of([
    { key: "ArrowDown", run: moveSelection(1) },
    { key: "Ctrl-n", run: moveSelection(1) },
    { key: "ArrowUp", run: moveSelection(-1) },
    { key: "Ctrl-p", run: moveSelection(-1) },
    { key: "PageDown", run: moveSelection(5) },
    { key: "PageUp", run: moveSelection(-5) },
    { key: "Enter", run: insertSelected },
    { key: "Tab", run: insertSelected },
    { key: "Escape", run: cancel },
  ]),
);

const slashInput = EditorView.inputHandler.of((view, from, to, text) => {
  if (text !== "/" || view.composing || from !== to) return false;
  const { state } = view;
  const { main } = state.selection;
  if (state.selection.ranges.length > 1 || !main.empty || main.head !== from) return false;
  if (positionContext(state, from) !== "text") return false;
  const line = state.doc.lineAt(from);
  if (slashQuery(`${state.sliceDoc(line.from, from)}/`) === null) return false;
  view.dispatch({
    changes: { from, insert: "/" },
    selection: { anchor: from + 1 },
    effects: openSlash.of({ from }),
    userEvent: "input.type",
  });
  return true;
});

function sectionHeading(text: string): HTMLElement {
  return withAttributes(element("div", "cm-slash-section", text), { role: "presentation" });
}

function itemElement(view: EditorView, entry: SlashEntry, index: number, selected: boolean) {
  const icon = element("span", "cm-slash-icon");
  icon.append(
    iconElement(isSnippetEntry(entry) ? SNIPPET_ICON : (SLASH_ICONS[entry.id] ?? SNIPPET_ICON), 16),
  );
  const text = element(
    "span",
    "cm-slash-text",
    element("span", "cm-slash-label", entry.label),
    element("span", "cm-slash-detail", entry.detail),
  );
  const item = withAttributes(element("div", "cm-slash-item", icon, text), {
    role: "option",
    id: `cm-slash-${index}`,
    "aria-selected": String(selected),
  });
  item.addEventListener("mousedown", (event) => {
    event.preventDefault();
    const value = view.state.field(slashState, false);
    if (value) insertSlashEntry(view, entry, value.from, view.state.selection.main.head);
  });
  return item;
}

function renderList(view: EditorView, list: HTMLElement, value: SlashState): void {
  if (value.items.length === 0) {
    list.replaceChildren(element("div", "cm-slash-empty", "No matching blocks"));
    list.removeAttribute("aria-activedescendant");
    return;
  }
  const children: HTMLElement[] = [];
  // A ranked list may mix the two kinds; headings then would put blocks under "Snippets".
  const firstSnippet = value.items.findIndex(isSnippetEntry);
  const grouped = firstSnippet === -1 || value.items.slice(firstSnippet).every(isSnippetEntry);
  value.items.forEach((entry, index) => {
    if (grouped && index === 0 && firstSnippet !== 0) children.push(sectionHeading("Blocks"));
    if (grouped && index === firstSnippet) children.push(sectionHeading("Snippets"));
    children.push(itemElement(view, entry, index, index === value.selected));
  });
  list.replaceChildren(...children);
  list.setAttribute("aria-activedescendant", `cm-slash-${value.selected}`);
  list.querySelector<HTMLElement>('[aria-selected="true"]')?.scrollIntoView?.({ block: "nearest" });
}

/** Where the pointer last moved over a view's list, which is made anew as the list changes. */
const pointers = new WeakMap<EditorView, string>();

function slashTooltip(value: SlashState): Tooltip {
  return {
    pos: value.from,
    above: false,
    create(view): TooltipView {
      const list = withAttributes(element("div", "cm-slash-list"), {
        role: "listbox",
        "aria-label": "Insert block",
      });
      const dom = element("div", "cm-slash", list);
      dom.addEventListener("mousedown", (event) => event.preventDefault());
      list.addEventListener("mousemove", (event) => {
        // The list scrolling under a pointer that rests also reports a move, which selects nothing.
        const at = `${event.screenX},${event.screenY}`;
        if (pointers.get(view) === at) return;
        pointers.set(view, at);
        const item = (event.target as Element).closest(".cm-slash-item");
        const index = item ? Number(item.id.slice("cm-slash-".length)) : -1;
        const value = view.state.field(slashState, false);
        if (value && index >= 0 && value.selected !== index)
          view.dispatch({ effects: selectSlash.of(index) });
      });
      let shown = value;
      renderList(view, list, shown);
      return {
        dom,
        update(update) {
          const next = update.state.field(slashState, false);
          if (next && next !== shown) {
            if (next.items !== shown.items || next.selected !== shown.selected)
              renderList(view, list, next);
            shown = next;
          }
        },
      };
    },
  };
}

const slashTheme = EditorView.baseTheme({
  ".cm-tooltip.cm-tooltip-slash, .cm-slash": { width: "300px" },
  ".cm-slash-list": { maxHeight: "320px", overflowY: "auto", padding: "var(--space-1)" },
  ".cm-slash-section": {
    padding: "var(--space-2) var(--space-2) var(--space-1)",
    font: "500 var(--text-2xs) / 1.2 var(--font-ui)",
    letterSpacing: "var(--tracking-label)",
    textTransform: "uppercase",
    color: "var(--mute)",
  },
  ".cm-slash-item": {
    display: "flex",
    alignItems: "center",
    gap: "var(--space-3)",
    padding: "var(--space-1) var(--space-2)",
    borderRadius: "var(--radius)",
    cursor: "default",
  },
  ".cm-slash-item[aria-selected=true]": { background: "var(--hover)" },
  ".cm-slash-icon": {
    display: "grid",
    placeItems: "center",
    flex: "none",
    width: "28px",
    height: "28px",
    borderRadius: "var(--radius)",
    border: "1px solid var(--line)",
    background: "var(--panel)",
    color: "var(--ink)",
  },
  ".cm-slash-text": { display: "flex", flexDirection: "column", minWidth: "0" },
  ".cm-slash-label": { color: "var(--ink)", font: "500 var(--text-ui) / 1.3 var(--font-ui)" },
  ".cm-slash-detail": {
    color: "var(--mute)",
    font: "var(--text-xs) / 1.3 var(--font-ui)",
    whiteSpace: "nowrap",
    overflow: "hidden",
    textOverflow: "ellipsis",
  },
  ".cm-slash-empty": { padding: "var(--space-3)", color: "var(--mute)" },
});

/** Tells the window that the editor's arrows and Ctrl-n and Ctrl-p go to the open list. */
const OPEN_LIST: Record<string, string> = { "aria-haspopup": "listbox", "aria-expanded": "true" };
const openListAttributes = EditorView.contentAttributes.compute([slashState], (state) =>
  state.field(slashState) ? OPEN_LIST : {},
);

/** The slash menu: its state, list, keys and the "/" that opens it. */
export function slashMenu() {
  return [slashState, slashKeys, slashInput, slashTheme, openListAttributes];
}

/** The insert-block action: the entry `id` at the cursor, on a line of its own. */
export function insertBlock(view: EditorView, id: string): boolean {
  const entry = allEntries(view.state).find((candidate) => candidate.id === id);
  if (!entry) return false;
  // The cursor stands in the table's source while one of its cells is edited.
  if (insideTableCell(view)) {
    notices.hint(NEEDS_OWN_LINES);
    return true;
  }
  let at = view.state.selection.main.head;
  const line = view.state.doc.lineAt(at);
  if (line.text.trim()) {
    view.dispatch({
      changes: { from: line.to, insert: "\n\n" },
      selection: { anchor: line.to + 2 },
    });
    at = line.to + 2;
  }
  return insertSlashEntry(view, entry, at, at);
}
