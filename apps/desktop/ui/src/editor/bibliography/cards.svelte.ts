/**
 * What the card list of a `.bib` file decides: its items, the one card that is open, and every
 * write of that card into the editor's document.
 */
import { Annotation, Transaction, type ChangeSet, type EditorState } from "@codemirror/state";
import type { EditorView } from "@codemirror/view";
import { untrack } from "svelte";
import { readBibItems, stringNames, type BibItem, type EntryItem } from "@/latex/bibtex/bib-items";
import {
  automaticKey,
  isBalanced,
  isValidKey,
  problemOf,
  searchText,
  uniqueKey,
  workingCopyOf,
  writeEntry,
  type WorkingCopy,
} from "@/latex/bibtex/bib-writing";
import { singleChange } from "@/latex/scan/changes";
import { documentText } from "../source/syntax";
import { faceOf, type EntryFace, type RawFace } from "./card-faces";

/** One change that the card list made. */
export interface CardChange {
  from: number;
  to: number;
  insert: string;
  /** Writes a whole entry over the open card, so the items around it stay as they are. */
  entryOnly: boolean;
}

/** Marks the card list's own changes; all others are outside changes. */
export const cardEdit = Annotation.define<CardChange>();

export interface OpenCard {
  from: number;
  to: number;
  /** The text that the card last wrote or saw in its range. */
  written: string;
  mode: "form" | "source";
  copy: WorkingCopy | null;
  /** The key follows author and year. */
  autoKey: boolean;
  isNew: boolean;
  /** Where the focus goes once the card is drawn: a field name, "key", "source" or "first". */
  focus: string | null;
}

/** A closed card. Its `item` is as first read; `itemOf` tells where it stands now. */
export interface ItemRow {
  kind: "item";
  id: string;
  item: BibItem;
}

export type Row = ItemRow | { kind: "open"; id: "open" };

const OPEN_ROW: Row = { kind: "open", id: "open" };

export type CloseReason = "done" | "outside" | "switch";

const NEW_FIELDS = ["author", "title", "journal", "year"];

/** Whether the item lies under the open card. Take the range out of the card first: it is state,
 * and read item by item it would cost a lookup each. */
function overlaps(item: BibItem, { from, to }: { from: number; to: number }): boolean {
  return item.from < Math.max(to, from + 1) && item.to > from;
}

/** The one entry that `text` holds, or null. */
export function singleEntry(text: string): EntryItem | null {
  const items = readBibItems(text);
  return items.length === 1 && items[0].kind === "entry" ? items[0] : null;
}

/** The change that removes `from`–`to` and the white space after it, tidying the end. */
export function removal(text: string, from: number, to: number) {
  let end = to;
  while (end < text.length && /\s/.test(text[end])) end++;
  if (end < text.length) return { from, to: end, insert: "" };
  const start = text.slice(0, from).trimEnd().length;
  return { from: start, to: end, insert: start > 0 ? "\n" : "" };
}

function sameRows(before: readonly Row[], after: readonly Row[]): boolean {
  return before.length === after.length && before.every((row, index) => row === after[index]);
}

export class BibCards {
  text = $state.raw("");
  items = $state.raw<BibItem[]>([]);
  open = $state<OpenCard | null>(null);
  query = $state("");
  /** The polite note of the source view. */
  sourceNote = $state("");
  /** Counts refused closings, so that the form can show why and focus the fault. */
  refusals = $state(0);
  /** The start of the card that takes the focus once the list is drawn. */
  focusAt = $state<number | null>(null);
  /** The card to bring into view and flash, after a jump from elsewhere. */
  reveal = $state({ at: -1, count: 0 });

  readonly #view: EditorView;
  /** The faces of the cards by their ids, kept while their text stays. */
  #faces = new Map<string, EntryFace | RawFace>();

  constructor(view: EditorView) {
    this.#view = view;
    this.sync(view.state);
  }

  readonly strings = $derived(stringNames(this.items));
  readonly entryCount = $derived(this.items.filter((item) => item.kind === "entry").length);
  readonly words = $derived(this.query.toLowerCase().split(/\s+/).filter(Boolean));

  /** Each card's row, kept while its text stays, so that an edit elsewhere redraws none of it. */
  #rowsById = new Map<string, ItemRow>();

  /** The cards in order, the open card in the place of the item it covers, and their items. */
  readonly #layout = $derived.by(() => {
    const open = this.open && { from: this.open.from, to: this.open.to };
    const seen = new Map<string, number>();
    const rows: Row[] = [];
    const kept = new Map<string, ItemRow>();
    const items = new Map<string, BibItem>();
    let placed = false;
    for (const item of this.items) {
      const text = this.#textOf(item);
      const occurrence = seen.get(text) ?? 0;
      seen.set(text, occurrence + 1);
      if (open && overlaps(item, open)) {
        if (!placed) rows.push(OPEN_ROW);
        placed = true;
        continue;
      }
      const id = this.#idOf(item, occurrence);
      const row = this.#rowsById.get(id) ?? { kind: "item", id, item };
      kept.set(id, row);
      items.set(id, item);
      rows.push(row);
    }
    if (open && !placed) rows.push(OPEN_ROW);
    this.#rowsById = kept;
    return {
      rows: sameRows(this.#lastRows, rows) ? this.#lastRows : (this.#lastRows = rows),
      items,
    };
  });

  /**
   * The text and id of each item as read. An item that an edit only moves keeps them, so that
   * typing in a card reads none of the thousands of others again.
   */
  #names = new WeakMap<BibItem, { text: string; occurrence: number; id: string }>();

  #textOf(item: BibItem): string {
    return this.#names.get(item)?.text ?? this.text.slice(item.from, item.to);
  }

  #idOf(item: BibItem, occurrence: number): string {
    const known = this.#names.get(item);
    if (known?.occurrence === occurrence) return known.id;
    const text = known?.text ?? this.text.slice(item.from, item.to);
    const id = `${occurrence}\u0000${text}`;
    this.#names.set(item, { text, occurrence, id });
    return id;
  }

  /** The rows as last laid out; kept while an edit leaves every row in place. */
  #lastRows: Row[] = [];

  /** The rows alone, which change only when a card comes, goes or moves, not as one is typed in. */
  readonly #rows = $derived(this.#layout.rows);

  get rows(): Row[] {
    return this.#rows;
  }

  /** The item of a row where it stands now. */
  itemOf(row: ItemRow): BibItem {
    return this.#layout.items.get(row.id) ?? row.item;
  }

  /** What the closed card of a row shows; worked out when it is first drawn, and kept. */
  faceOf({ id, item }: ItemRow): EntryFace | RawFace {
    let face = this.#faces.get(id);
    if (!face) {
      face = faceOf(item);
      // Texts come and go as the file is edited; the cache forgets them all now and then.
      if (this.#faces.size > 4 * untrack(() => this.items.length) + 100) this.#faces.clear();
      this.#faces.set(id, face);
    }
    return face;
  }

  /** Whether a row shows under the search. */
  shows(row: Row): boolean {
    if (row.kind === "open" || this.words.length === 0) return true;
    if (row.item.kind !== "entry") return false;
    const haystack = searchText(row.item);
    return this.words.every((word) => haystack.includes(word));
  }

  /** Keys of the entries outside the open card. */
  #otherKeys(): Set<string> {
    const open = this.open && { from: this.open.from, to: this.open.to };
    return new Set(
      this.items
        .filter((item): item is EntryItem => item.kind === "entry")
        .filter((item) => !open || !overlaps(item, open))
        .map((item) => item.key),
    );
  }

  keyNote(): { text: string; invalid: boolean } | null {
    const key = this.open?.copy?.key;
    if (key === undefined) return null;
    if (key === "") return { text: "Every reference needs a key.", invalid: true };
    if (!isValidKey(key)) {
      return { text: "Keys can't contain spaces, commas, braces or quotes.", invalid: true };
    }
    if (this.#otherKeys().has(key)) {
      return { text: "Another reference already uses this key.", invalid: false };
    }
    return null;
  }

  isFieldInvalid(index: number): boolean {
    const field = this.open?.copy?.fields[index];
    return field !== undefined && !isBalanced(field.value);
  }

  /**
   * After every change of the document: the open card follows, then the items are read anew.
   * After a write of a whole entry only the items it touched are read again.
   */
  sync(state: EditorState, own?: CardChange): void {
    this.text = documentText(state);
    this.#reconcile();
    this.items = own?.entryOnly ? this.#readAround(own) : readBibItems(this.text);
  }

  #readAround({ from, to, insert }: CardChange): BibItem[] {
    const shift = insert.length - (to - from);
    const before = this.items.filter((item) => item.to < from);
    const after = this.items.filter((item) => item.from > to);
    const start = before.at(-1)?.to ?? 0;
    const end = after.length > 0 ? after[0].from + shift : this.text.length;
    const touched = readBibItems(this.text.slice(start, end)).map((item) => ({
      ...item,
      from: item.from + start,
      to: item.to + start,
    }));
    const moved = after.map((item) => {
      const next = { ...item, from: item.from + shift, to: item.to + shift };
      const names = this.#names.get(item);
      if (names) this.#names.set(next, names);
      return next;
    });
    return [...before, ...touched, ...moved];
  }

  /** Moves the open card's range through an outside change. */
  map(changes: ChangeSet): void {
    const open = this.open;
    if (!open) return;
    open.from = changes.mapPos(open.from, -1);
    open.to = changes.mapPos(open.to, 1);
  }

  #reconcile(): void {
    const open = this.open;
    if (!open) return;
    if (open.to < open.from || open.to > this.text.length) {
      this.open = null;
      return;
    }
    const text = this.text.slice(open.from, open.to);
    if (text === open.written) return;
    if (text.trim() === "" && open.written.trim() !== "") {
      this.open = null;
      return;
    }
    open.written = text;
    if (open.mode !== "form") return;
    const entry = singleEntry(text);
    if (entry) open.copy = workingCopyOf(entry);
    else open.mode = "source";
  }

  #dispatch(change: { from: number; to: number; insert: string }, entryOnly = false): void {
    this.#view.dispatch({
      changes: change,
      annotations: [cardEdit.of({ ...change, entryOnly }), Transaction.userEvent.of("input.bib")],
    });
  }

  /** Puts `text` in the open card's place with the smallest change. */
  writeText(text: string, entryOnly = false): void {
    const open = this.open;
    if (!open || text === open.written) return;
    const change = singleChange(open.written, text)!;
    open.written = text;
    open.to = open.from + text.length;
    const from = open.from + change.from;
    this.#dispatch({ from, to: open.from + change.to, insert: change.insert }, entryOnly);
  }

  /** Writes the working copy, unless it has a problem. */
  write(): void {
    const copy = this.open?.copy;
    if (!copy || problemOf(copy)) return;
    this.writeText(writeEntry($state.snapshot(copy), this.strings), true);
  }

  setType(type: string): void {
    if (!this.open?.copy) return;
    this.open.copy.type = type;
    this.write();
  }

  setKey(typed: string): void {
    if (!this.open?.copy) return;
    this.open.copy.key = typed.trim();
    this.open.autoKey = false;
    this.write();
  }

  setField(index: number, value: string): void {
    const open = this.open;
    const field = open?.copy?.fields[index];
    if (!open?.copy || !field) return;
    field.value = value;
    delete field.raw;
    const name = field.name.toLowerCase();
    if (open.autoKey && (name === "author" || name === "year")) {
      open.copy.key = automaticKey(open.copy.fields, this.#otherKeys()) ?? open.copy.key;
    }
    this.write();
  }

  /** Adds an empty field, or focuses the one of that name. */
  addField(name: string): void {
    const copy = this.open?.copy;
    if (!this.open || !copy) return;
    if (!copy.fields.some((field) => field.name.toLowerCase() === name)) {
      copy.fields.push({ name, value: "", delimiter: "{" });
      this.write();
    }
    this.open.focus = copy.fields.find((field) => field.name.toLowerCase() === name)!.name;
  }

  /** Removes a field. Answers the index of the field that takes its place, or null for none. */
  removeField(index: number): number | null {
    const copy = this.open?.copy;
    if (!copy) return null;
    copy.fields.splice(index, 1);
    this.write();
    return copy.fields.length === 0 ? null : Math.min(index, copy.fields.length - 1);
  }

  /** Opens the item, closing an open card first. Answers false when that was refused. */
  openItem(item: BibItem, field: string | null = null): boolean {
    const text = this.text.slice(item.from, item.to);
    if (this.open && !this.close("switch")) return false;
    // The closing may have moved it.
    const again = this.items
      .filter((other) => this.text.slice(other.from, other.to) === text)
      .sort((a, b) => Math.abs(a.from - item.from) - Math.abs(b.from - item.from))[0];
    if (!again) return false;
    this.open = {
      from: again.from,
      to: again.to,
      written: text,
      mode: again.kind === "entry" ? "form" : "source",
      copy: again.kind === "entry" ? workingCopyOf(again) : null,
      autoKey: false,
      isNew: false,
      focus: again.kind === "entry" ? (field ?? "first") : "source",
    };
    return true;
  }

  newReference(): void {
    if (this.open && !this.close("switch")) return;
    this.query = "";
    const taken = new Set(this.items.flatMap((item) => (item.kind === "entry" ? [item.key] : [])));
    const copy: WorkingCopy = {
      type: "article",
      key: uniqueKey("reference", taken),
      fields: NEW_FIELDS.map((name) => ({ name, value: "", delimiter: "{" as const })),
    };
    const entry = writeEntry(copy, this.strings);
    const kept = this.text.trimEnd().length;
    const gap = kept > 0 ? "\n\n" : "";
    const from = kept + gap.length;
    this.open = {
      from,
      to: from + entry.length,
      written: entry,
      mode: "form",
      copy,
      autoKey: true,
      isNew: true,
      focus: "first",
    };
    this.#dispatch({ from: kept, to: this.text.length, insert: `${gap}${entry}\n` });
  }

  /** Switches the open entry to its BibTeX. */
  editAsSource(): void {
    if (!this.open) return;
    this.open.mode = "source";
    this.open.focus = "source";
    this.sourceNote = "";
  }

  /** Back from the source to the form, when the text is one entry. */
  editFields(): void {
    const open = this.open;
    if (!open) return;
    const entry = singleEntry(open.written);
    if (!entry) {
      this.sourceNote = "Fix the BibTeX first. Fields open once it reads as a single entry.";
      return;
    }
    this.sourceNote = "";
    Object.assign(open, { mode: "form", copy: workingCopyOf(entry), focus: "first" });
  }

  /** Deletes the open entry. */
  deleteOpen(): void {
    const open = this.open;
    if (!open) return;
    this.open = null;
    this.#remove(open.from, open.to);
  }

  #remove(from: number, to: number): void {
    const index = this.rows.findIndex(
      (row) => row.kind === "open" || (this.itemOf(row).from >= from && this.itemOf(row).to <= to),
    );
    this.#dispatch(removal(this.text, from, to));
    const rows = this.rows.filter((row) => this.shows(row));
    const next = rows[Math.min(Math.max(index, 0), rows.length - 1)];
    this.focusAt = next?.kind === "item" ? this.itemOf(next).from : null;
  }

  /**
   * Closes the open card. Answers false, and keeps it open, while its form can't be written.
   * "done" is a close by the user, after which the card at the same place takes the focus.
   */
  close(reason: CloseReason): boolean {
    const open = this.open;
    if (!open) return true;
    if (open.mode === "form" && open.copy) {
      if (problemOf(open.copy)) {
        this.refusals++;
        return false;
      }
      open.copy.fields = open.copy.fields.filter((field) => field.value.trim() !== "");
      if (open.isNew && open.copy.fields.length === 0) {
        this.open = null;
        this.#remove(open.from, open.to);
        return true;
      }
      if (open.autoKey) {
        open.copy.key = automaticKey(open.copy.fields, this.#otherKeys()) ?? open.copy.key;
      }
      this.write();
    } else if (open.mode === "source" && open.written.trim() === "") {
      this.open = null;
      this.#remove(open.from, open.to);
      return true;
    }
    this.open = null;
    this.sourceNote = "";
    this.focusAt = reason === "done" ? open.from : null;
    return true;
  }

  /** The item at `position`, for a jump to it from elsewhere. */
  itemAt(position: number): BibItem | undefined {
    return this.items.find((item) => item.from <= position && position <= item.to);
  }
}
