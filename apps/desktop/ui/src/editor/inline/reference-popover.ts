/**
 * The popover that edits a citation or a reference, or inserts one in place of an "@" typed in
 * the text: chosen keys, a search through the bibliography or the labels, and a note.
 */
import { EditorSelection, Facet, Prec, type EditorState, type Extension } from "@codemirror/state";
import { EditorView, keymap, type TooltipView } from "@codemirror/view";
import { element } from "@/kit/element";
import {
  editCitation,
  insertCitation,
  typedKey,
  type WrittenCitation,
} from "@/latex/citations/citation-edits";
import type { ItemOf } from "@/latex/visual/items";
import type { ReferenceSuggestions, Suggestion } from "@/session/references/suggestions";
import { projectData } from "../context";
import { writtenOnClose } from "../pending-edits";
import { positionContext } from "../source/context";
import { searchReveal } from "../source/find/state";
import { anchoredPopover, onAcceptKeys, onFocusLeaving } from "./anchored-popover";
import { itemsOf } from "../visual/visual-items";

/** Shows the source of a stretch of the text, with the cursor in it. */
export type Reveal = (view: EditorView, from: number, to: number) => void;

const revealer = Facet.define<Reveal, Reveal | null>({ combine: (given) => given[0] ?? null });

/** Where the popover searches; an editor without any finds nothing. */
export type References = (state: EditorState) => ReferenceSuggestions | null | undefined;

const searched = Facet.define<References, References>({
  combine: (given) => given[0] ?? (() => null),
});

/**
 * Puts the cursor at the end of the stretch, inside it, which shows a chip's source, and has the
 * modes show the source of what hides the stretch, as for a search match.
 */
export function revealSource(view: EditorView, from: number, to: number): void {
  const match = { from, to };
  view.dispatch({
    selection: { anchor: Math.max(from, to - 1) },
    effects: view.state.facet(searchReveal).flatMap((reveal) => reveal(view.state, match)),
    scrollIntoView: true,
    userEvent: "select",
  });
}

export interface PopoverTarget {
  kind: "cite" | "ref" | "insert";
  from: number;
  to: number;
}

const RESULTS_SHOWN = 8;
const HINT = "↵ adds, Ctrl+↵ saves, esc cancels";

type Tab = "cite" | "ref";

const DIALOG_NAMES: Record<"insert" | "edit", Record<Tab, string>> = {
  insert: { cite: "Insert citation", ref: "Insert reference" },
  edit: { cite: "Edit citation", ref: "Edit reference" },
};

function citedItem(state: EditorState, target: PopoverTarget) {
  const item = itemsOf(state).find(
    (candidate) =>
      candidate.from === target.from &&
      candidate.to === target.to &&
      (candidate.kind === "cite" || candidate.kind === "ref"),
  );
  return (item as ItemOf<"cite"> | ItemOf<"ref"> | undefined) ?? null;
}

function isAt(state: EditorState, target: PopoverTarget): boolean {
  return target.to - target.from === 1 && state.sliceDoc(target.from, target.to) === "@";
}

/**
 * An insertion stays open while its "@" does; an edit while the selection stays on its target
 * or the text changes.
 */
const referencePopoverState = anchoredPopover<PopoverTarget>({
  create: (view, target) => popover(view, target, view.state.facet(revealer) ?? undefined),
  stays(target, transaction) {
    const { state } = transaction;
    if (target.kind === "insert" && !isAt(state, target)) return false;
    if (transaction.docChanged || !transaction.selection) return true;
    const { main } = state.selection;
    return main.from >= target.from && main.to <= target.to;
  },
});

export const openReferencePopover = referencePopoverState.open;
export const closeReferencePopover = referencePopoverState.close;
const currentTarget = referencePopoverState.target;

/** A user's citation macro without an optional argument has nowhere to put a note. */
function takesNote(item: ItemOf<"cite"> | ItemOf<"ref"> | null): boolean {
  return !item?.definition || item.definition.optional !== undefined;
}

function emptyMessage(tab: Tab, typed: boolean, chosen: boolean, hasAny: boolean): string {
  if (typed)
    return tab === "cite"
      ? "No matching sources. Return adds this key."
      : "No matching labels. Return uses this label.";
  if (tab === "cite")
    return chosen && hasAny
      ? "Every source is already cited here"
      : "No sources in the bibliography yet";
  return "No labels yet";
}

function popover(view: EditorView, opened: PopoverTarget, reveal?: Reveal): TooltipView {
  const item = opened.kind === "insert" ? null : citedItem(view.state, opened);
  let tab: Tab = opened.kind === "ref" ? "ref" : "cite";
  let keys: string[] = item ? [...(item.kind === "cite" ? item.keys : item.labels)] : [];
  let highlighted = 0;
  let results: Suggestion[] = [];
  let finished = false;
  const inserting = opened.kind === "insert";
  const lastNote = item?.kind === "cite" ? item.notes.at(-1) : undefined;
  const startNote = lastNote ? view.state.sliceDoc(lastNote.from, lastNote.to) : "";

  const dom = element("div", "cm-visual-popover");
  dom.setAttribute("role", "dialog");
  const head = element("div", "cm-visual-popover-head");
  const tabs = element("div", "cm-visual-tabs");
  tabs.setAttribute("role", "tablist");
  tabs.setAttribute("aria-label", "Insert");
  const tabButtons = (["cite", "ref"] as const).map((kind) => {
    const button = element("button", "cm-visual-tab", kind === "cite" ? "Citation" : "Reference");
    button.type = "button";
    button.setAttribute("role", "tab");
    button.addEventListener("mousedown", (event) => event.preventDefault());
    button.addEventListener("click", () => switchTab(kind));
    button.addEventListener("keydown", (event) => {
      if (event.code === "ArrowLeft" || event.code === "ArrowRight") {
        event.preventDefault();
        switchTab(tab === "cite" ? "ref" : "cite");
        tabButtons[tab === "cite" ? 0 : 1].focus();
      }
    });
    return button;
  });
  const title = element("span", "cm-visual-popover-title");
  const link = element("button", "cm-visual-popover-link", "Edit as LaTeX");
  link.type = "button";
  link.addEventListener("mousedown", (event) => event.preventDefault());
  link.addEventListener("click", () => {
    finished = true;
    const { from, to } = currentTarget(view.state) ?? opened;
    view.dispatch({ effects: closeReferencePopover.of(null) });
    reveal?.(view, from, to);
    view.focus();
  });
  if (inserting) {
    tabs.append(...tabButtons);
    head.append(tabs);
  } else head.append(title, ...(reveal ? [link] : []));

  const field = element("div", "cm-visual-field");
  const tokens = element("div", "cm-visual-tokens");
  const search = element("input", "cm-visual-search");
  const list = element("ul", "cm-visual-results");
  list.id = `cm-visual-results-${Math.random().toString(36).slice(2)}`;
  list.setAttribute("role", "listbox");
  Object.assign(search, { type: "text", spellcheck: false, autocomplete: "off" });
  search.setAttribute("role", "combobox");
  search.setAttribute("aria-controls", list.id);
  search.setAttribute("aria-expanded", "true");
  field.append(tokens, search);

  const noteRow = element("label", "cm-visual-note-row");
  const note = element("input", "cm-visual-note");
  Object.assign(note, { type: "text", placeholder: "p. 12", value: startNote });
  noteRow.append(element("span", "cm-visual-note-label", "Page or note"), note);
  const foot = element("div", "cm-visual-popover-foot");
  foot.append(element("span", "cm-visual-popover-hint", HINT));
  dom.append(head, field, list, noteRow, foot);
  // The keys chosen wait with what was typed, written when the project closes with them here.
  const held = writtenOnClose(view, dom, commit);

  function describe(): void {
    const name = tab === "cite" ? "Citation" : "Reference";
    dom.setAttribute("aria-label", DIALOG_NAMES[inserting ? "insert" : "edit"][tab]);
    title.textContent = name;
    search.placeholder = tab === "cite" ? "Search by author, year or title" : "Search labels";
    search.setAttribute("aria-label", search.placeholder);
    noteRow.hidden = tab === "ref" || !takesNote(item);
    tabButtons.forEach((button, index) => {
      button.setAttribute("aria-selected", String(index === (tab === "cite" ? 0 : 1)));
    });
  }

  function drawTokens(): void {
    const labels = view.state.facet(projectData).labels;
    tokens.replaceChildren(
      ...keys.map((key) => {
        const token = element("span", "cm-visual-token");
        token.append(element("span", "cm-visual-token-key", key));
        const label = tab === "ref" ? labels.get(key) : undefined;
        if (label) token.append(element("span", "cm-visual-token-label", label));
        const remove = element("button", "cm-visual-token-remove", "×");
        remove.type = "button";
        remove.setAttribute("aria-label", `Remove ${key}`);
        remove.addEventListener("mousedown", (event) => event.preventDefault());
        remove.addEventListener("click", () => {
          keys = keys.filter((kept) => kept !== key);
          held();
          refresh();
          search.focus();
        });
        token.append(remove);
        return token;
      }),
    );
  }

  function drawResults(): void {
    const query = search.value;
    const sources = view.state.facet(searched)(view.state);
    const matching =
      (tab === "cite" ? sources?.citations(query) : sources?.labels(query.trim())) ?? [];
    results = matching.filter((found) => !keys.includes(found.key)).slice(0, RESULTS_SHOWN);
    highlighted = Math.min(highlighted, Math.max(results.length - 1, 0));
    if (results.length === 0) {
      // With nothing typed, what matches is everything there is.
      const message = emptyMessage(tab, query.trim() !== "", keys.length > 0, matching.length > 0);
      list.replaceChildren(element("li", "cm-visual-empty", message));
      return;
    }
    list.replaceChildren(
      ...results.map((found, index) => {
        const option = element("li", "cm-visual-result");
        option.setAttribute("role", "option");
        option.setAttribute("aria-selected", String(index === highlighted));
        const text = element("span", "cm-visual-result-text");
        text.append(
          element("span", "cm-visual-result-title", found.title),
          element("span", "cm-visual-result-detail", found.detail),
        );
        option.append(text, element("span", "cm-visual-result-key", found.key));
        option.addEventListener("mousedown", (event) => {
          event.preventDefault();
          choose(found.key);
        });
        option.addEventListener("mousemove", (event) => {
          if (event.movementX === 0 && event.movementY === 0) return;
          highlighted = index;
          markHighlight();
        });
        return option;
      }),
    );
  }

  function markHighlight(): void {
    list.querySelectorAll(".cm-visual-result").forEach((option, index) => {
      option.setAttribute("aria-selected", String(index === highlighted));
    });
  }

  function refresh(): void {
    describe();
    drawTokens();
    drawResults();
  }

  function switchTab(kind: Tab): void {
    if (kind === tab) return;
    tab = kind;
    keys = [];
    search.value = "";
    highlighted = 0;
    refresh();
  }

  /** A listed key is taken as it is; a typed one loses what can't be in a key. */
  function choose(key: string, typed = false): void {
    const chosen = typed ? typedKey(key) : key;
    if (chosen) {
      keys = tab === "ref" ? [chosen] : [...keys.filter((kept) => kept !== chosen), chosen];
      held();
    }
    search.value = "";
    highlighted = 0;
    refresh();
  }

  function chooseTyped(): void {
    if (!search.value.trim()) return;
    const found = results.at(highlighted);
    if (found) choose(found.key);
    else choose(search.value, true);
  }

  function commit(): void {
    if (finished) return;
    finished = true;
    const { state } = view;
    const target = currentTarget(state) ?? opened;
    const text = state.doc.toString();
    let changes;
    if (target.kind === "insert") {
      changes = insertCitation(text, target.from, tab, keys, note.value);
      const selection = changes.length === 0 ? { anchor: target.to } : undefined;
      view.dispatch({
        changes,
        selection,
        effects: closeReferencePopover.of(null),
        userEvent: "input.citation",
      });
    } else {
      const current = citedItem(state, target);
      if (!current) return void view.dispatch({ effects: closeReferencePopover.of(null) });
      const written: WrittenCitation = {
        ...current,
        keys: current.kind === "cite" ? current.keys : current.labels,
        notes: current.kind === "cite" ? current.notes : [],
      };
      changes = editCitation(text, written, keys, note.value, tab === "cite" && takesNote(current));
      view.dispatch({
        changes,
        effects: closeReferencePopover.of(null),
        userEvent: "input.citation",
      });
    }
    view.focus();
  }

  function cancel(): void {
    if (finished) return;
    finished = true;
    const target = currentTarget(view.state) ?? opened;
    view.dispatch({
      effects: closeReferencePopover.of(null),
      selection: EditorSelection.single(target.from, target.to),
    });
    view.focus();
  }

  search.addEventListener("input", () => {
    highlighted = 0;
    drawResults();
  });
  search.addEventListener("keydown", (event) => {
    const typed = search.value.trim() !== "";
    if (event.code === "ArrowDown" || event.code === "ArrowUp") {
      event.preventDefault();
      if (results.length === 0) return;
      const step = event.code === "ArrowDown" ? 1 : -1;
      highlighted = (highlighted + step + results.length) % results.length;
      markHighlight();
    } else if (event.code === "Enter" || event.code === "NumpadEnter") {
      event.preventDefault();
      if (event.ctrlKey || event.metaKey) {
        chooseTyped();
        commit();
      } else if (typed) chooseTyped();
      else if (keys.length === 0 && results.at(highlighted)) choose(results[highlighted].key);
      else commit();
    } else if (event.code === "Backspace" && !search.value && keys.length > 0) {
      event.preventDefault();
      keys = keys.slice(0, -1);
      held();
      refresh();
    } else if (event.code === "Escape") {
      event.preventDefault();
      cancel();
    } else if (event.code === "Tab" && inserting && keys.length === 0 && !typed) {
      event.preventDefault();
      switchTab(tab === "cite" ? "ref" : "cite");
    }
  });
  onAcceptKeys(note, { accept: commit, cancel });
  onFocusLeaving(dom, commit);
  dom.addEventListener("mousedown", (event) => event.stopPropagation());

  refresh();
  return {
    dom,
    // The editor's own update is still running when the popover is mounted.
    mount: () => requestAnimationFrame(() => search.focus()),
    destroy: () => {
      finished = true;
    },
  };
}

/** Opens the popover for the citation or reference that the selection is exactly. */
function openForSelection(view: EditorView): boolean {
  const { main } = view.state.selection;
  if (view.state.selection.ranges.length > 1 || main.empty) return false;
  const item = citedItem(view.state, { kind: "cite", from: main.from, to: main.to });
  if (!item) return false;
  view.dispatch({
    effects: openReferencePopover.of({ kind: item.kind, from: item.from, to: item.to }),
  });
  return true;
}

/** Where an "@" starts a citation: at a line's start or after a blank or an opening mark. */
const STARTS_AT = /(?:^|[\s([~])$/;

const atInput = EditorView.inputHandler.of((view, from, to, text) => {
  const { state } = view;
  if (text !== "@" || from !== to || view.composing || state.selection.ranges.length > 1)
    return false;
  const line = state.doc.lineAt(from);
  if (!STARTS_AT.test(line.text.slice(0, from - line.from))) return false;
  if (positionContext(state, from) !== "text") return false;
  view.dispatch({
    changes: { from, insert: "@" },
    selection: { anchor: from + 1 },
    effects: openReferencePopover.of({ kind: "insert", from, to: from + 1 }),
    userEvent: "input.type",
  });
  return true;
});

/**
 * The popover, the "@" that starts it, and Enter on a selected chip. It searches what
 * `references` answers for the state. Its "Edit as LaTeX" shows the source through `reveal`,
 * and is offered only with one.
 */
export function referencePopover(
  options: { reveal?: Reveal; references?: References } = {},
): Extension {
  return [
    options.reveal ? revealer.of(options.reveal) : [],
    options.references ? searched.of(options.references) : [],
    referencePopoverState.field,
    atInput,
    Prec.high(keymap.of([{ key: "Enter", run: openForSelection }])),
  ];
}
