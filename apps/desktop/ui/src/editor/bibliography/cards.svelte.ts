/**
 * What the card list of a `.bib` file decides: its items, the one card that is open, and every
 * write of that card into the editor's document.
 */
import {
  Annotation,
  Transaction,
  type ChangeSet,
  type EditorState,
  type Text,
} from "@codemirror/state";
import type { EditorView } from "@codemirror/view";
import { untrack } from "svelte";
import { readBibItems, stringNames, type BibItem, type EntryItem } from "@/latex/bibtex/bib-items";
import {
  automaticKey,
  endsInBackslash,
  isBalanced,
  isValidKey,
  problemOf,
  searchText,
  uniqueKey,
  workingCopyOf,
  writeEntry,
  type TakenKeys,
  type WorkingCopy,
} from "@/latex/bibtex/bib-writing";
import { singleChange } from "@/latex/scan/changes";
import { firstRangeAfter, firstRangeStartingAfter, type Range } from "@/latex/scan/ranges";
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

/** A closed card. Its `item` is the one first read, which edits before it move along; one that
 * reads it anew makes another, so `itemOf` tells where it stands now. */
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
  /** The names of the file's `@string` abbreviations. */
  strings = $state.raw(new Set<string>());
  entryCount = $state(0);

  readonly #view: EditorView;
  #doc: Text;
  #previousDoc: Text;
  /** The faces of the cards by their ids, kept while their text stays. */
  #faces = new Map<string, EntryFace | RawFace>();
  /** How many entries use each key. */
  #keys = new Map<string, number>();
  /** Changes whenever a card may have come, gone or moved; typing in the open card leaves it. */
  #structure = $state(0);
  /** The open card's range before its last write. */
  #openRange: Range | null = null;

  constructor(view: EditorView) {
    this.#view = view;
    this.#doc = this.#previousDoc = view.state.doc;
    this.sync(view.state);
  }

  readonly words = $derived(this.query.toLowerCase().split(/\s+/).filter(Boolean));

  /** Each card's row, kept while its text stays, so that an edit elsewhere redraws none of it. */
  #rowsById = new Map<string, ItemRow>();

  #openRangeNow(): Range | null {
    const open = this.open;
    return open && { from: open.from, to: open.to };
  }

  /**
   * Calls `visit` for each item in order with its id, or with null for one under the open card.
   * The items under the open card take no part in the ids, so that typing in it changes none.
   */
  #identify(
    items: readonly BibItem[],
    open: Range | null,
    visit: (item: BibItem, id: string | null) => void,
  ) {
    const seen = new Map<string, number>();
    for (const item of items) {
      if (open && overlaps(item, open)) {
        visit(item, null);
        continue;
      }
      const text = this.#textOf(item);
      const occurrence = seen.get(text) ?? 0;
      seen.set(text, occurrence + 1);
      visit(item, this.#idOf(item, occurrence));
    }
  }

  /** The cards in order, the open card in the place of the item it covers. */
  readonly #rows = $derived.by(() => {
    void this.#structure;
    void this.open;
    return untrack(() => {
      const open = this.#openRangeNow();
      const rows: Row[] = [];
      const kept = new Map<string, ItemRow>();
      let placed = false;
      this.#identify(this.items, open, (item, id) => {
        if (id === null) {
          if (!placed) rows.push(OPEN_ROW);
          placed = true;
          return;
        }
        const row = this.#rowsById.get(id) ?? { kind: "item", id, item };
        kept.set(id, row);
        rows.push(row);
      });
      if (open && !placed) rows.push(OPEN_ROW);
      this.#rowsById = kept;
      return sameRows(this.#lastRows, rows) ? this.#lastRows : (this.#lastRows = rows);
    });
  });

  /**
   * The text and id of each item as read. An item that an edit only moves keeps them, so that
   * typing in a card reads none of the thousands of others again.
   */
  #names = new WeakMap<BibItem, { text: string; occurrence: number; id: string }>();

  #textOf(item: BibItem): string {
    return this.#names.get(item)?.text ?? this.#doc.sliceString(item.from, item.to);
  }

  #idOf(item: BibItem, occurrence: number): string {
    const known = this.#names.get(item);
    if (known?.occurrence === occurrence) return known.id;
    const text = known?.text ?? this.#doc.sliceString(item.from, item.to);
    const id = `${occurrence}\u0000${text}`;
    this.#names.set(item, { text, occurrence, id });
    return id;
  }

  /** The rows as last laid out; kept while an edit leaves every row in place. */
  #lastRows: Row[] = [];

  get rows(): Row[] {
    return this.#rows;
  }

  /** Where each row's item stands now, worked out when first asked after an edit. */
  #located: { items: BibItem[]; open: Range | null; byId: Map<string, BibItem> } | null = null;

  /** The item of a row where it stands now. */
  itemOf(row: ItemRow): BibItem {
    const items = this.items;
    const open = this.#openRangeNow();
    const known = this.#located;
    if (
      !known ||
      known.items !== items ||
      known.open?.from !== open?.from ||
      known.open?.to !== open?.to
    ) {
      const byId = new Map<string, BibItem>();
      untrack(() => this.#identify(items, open, (item, id) => id !== null && byId.set(id, item)));
      this.#located = { items, open, byId };
    }
    return this.#located!.byId.get(row.id) ?? row.item;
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
  #otherKeys(): TakenKeys {
    const open = this.#openRangeNow();
    const items = this.items;
    const under = new Map<string, number>();
    if (open) {
      const end = firstRangeStartingAfter(items, Math.max(open.to, open.from + 1));
      for (let index = firstRangeAfter(items, open.from - 1); index < end; index++) {
        const item = items[index];
        if (item.kind === "entry" && overlaps(item, open)) {
          under.set(item.key, (under.get(item.key) ?? 0) + 1);
        }
      }
    }
    return { has: (key) => (this.#keys.get(key) ?? 0) > (under.get(key) ?? 0) };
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
    return this.fieldProblem(index) !== null;
  }

  /** Why a field's value can't be saved yet, in the writer's words; null when it can. */
  fieldProblem(index: number): string | null {
    const field = this.open?.copy?.fields[index];
    if (field === undefined || isBalanced(field.value)) return null;
    if (endsInBackslash(field.value)) {
      return "A value can't end in a single \\, which would escape the brace that closes it. Nothing is saved until it is followed by something.";
    }
    return "Close every { with a matching }. Nothing is saved until the braces match.";
  }

  /**
   * After every change of the document: the open card follows, then the items are read anew.
   * After a write of a whole entry only the items it touched are read again.
   */
  sync(state: EditorState, own?: CardChange): void {
    this.#previousDoc = this.#doc;
    this.#doc = state.doc;
    this.#reconcile();
    if (own?.entryOnly) this.#readAround(own);
    else this.#readAll(documentText(state));
  }

  #readAll(text: string): void {
    const items = readBibItems(text);
    this.#keys = new Map();
    this.entryCount = 0;
    this.#count(items, 1);
    this.items = items;
    this.strings = stringNames(items);
    this.#structure++;
  }

  /** Adds `sign` times the entries of `items` to the counts of entries and keys. */
  #count(items: readonly BibItem[], sign: 1 | -1): void {
    let entries = 0;
    for (const item of items) {
      if (item.kind !== "entry") continue;
      entries++;
      const count = (this.#keys.get(item.key) ?? 0) + sign;
      if (count > 0) this.#keys.set(item.key, count);
      else this.#keys.delete(item.key);
    }
    if (entries > 0) this.entryCount = untrack(() => this.entryCount) + sign * entries;
  }

  #readAround({ from, to, insert }: CardChange): void {
    const items = untrack(() => this.items);
    const shift = insert.length - (to - from);
    const first = firstRangeAfter(items, from - 1);
    const last = firstRangeStartingAfter(items, to);
    const removed = items.slice(first, last);
    const start = first > 0 ? items[first - 1].to : 0;
    const end = last < items.length ? items[last].from + shift : this.#doc.length;
    const touched = readBibItems(this.#doc.sliceString(start, end)).map((item) => ({
      ...item,
      from: item.from + start,
      to: item.to + start,
    }));
    // The items after the change only move, and they move in place: a copy of thousands of them
    // at every key made enough garbage for the collector to stall the typing now and then.
    for (let index = last; shift !== 0 && index < items.length; index++) {
      items[index].from += shift;
      items[index].to += shift;
    }
    const next = items.toSpliced(first, last - first, ...touched);
    if (!this.#sameOutside(removed, touched)) this.#structure++;
    if ([...removed, ...touched].some((item) => item.kind === "raw")) {
      this.strings = stringNames(next);
    }
    this.#count(removed, -1);
    this.#count(touched, 1);
    this.items = next;
  }

  /** Whether the items read again stand as before outside the open card, so no card comes or goes. */
  #sameOutside(removed: readonly BibItem[], touched: readonly BibItem[]): boolean {
    const before = this.#openRange;
    const after = untrack(() => this.#openRangeNow());
    const outside = (list: readonly BibItem[], open: Range | null, doc: Text) =>
      list
        .filter((item) => !open || !overlaps(item, open))
        .map((item) => this.#names.get(item)?.text ?? doc.sliceString(item.from, item.to));
    const under = (list: readonly BibItem[], open: Range | null) =>
      open !== null && list.some((item) => overlaps(item, open));
    const wasOutside = outside(removed, before, this.#previousDoc);
    const isOutside = outside(touched, after, this.#doc);
    return (
      under(removed, before) === under(touched, after) &&
      wasOutside.length === isOutside.length &&
      wasOutside.every((text, index) => text === isOutside[index])
    );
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
    if (open.to < open.from || open.to > this.#doc.length) {
      this.open = null;
      return;
    }
    const text = this.#doc.sliceString(open.from, open.to);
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
    this.#openRange = { from: open.from, to: open.to };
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
    const text = this.#doc.sliceString(item.from, item.to);
    if (this.open && !this.close("switch")) return false;
    // The closing may have moved it: the nearest item with its text is the one. Only an item of
    // its length can have it, so the thousands of others are neither cut from the file nor sorted.
    let again: BibItem | undefined;
    const distance = (other: BibItem) => Math.abs(other.from - item.from);
    for (const other of this.items) {
      if (other.to - other.from !== text.length) continue;
      if (again && distance(other) >= distance(again)) continue;
      if (this.#doc.sliceString(other.from, other.to) === text) again = other;
    }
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
    const whole = documentText(this.#view.state);
    const kept = whole.trimEnd().length;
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
    this.#dispatch({ from: kept, to: whole.length, insert: `${gap}${entry}\n` });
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
    const at = this.rows.findIndex(
      (row) => row.kind === "open" || (this.itemOf(row).from >= from && this.itemOf(row).to <= to),
    );
    // The focus goes on in the same place among the cards that the search shows.
    const index = this.rows.slice(0, Math.max(at, 0)).filter((row) => this.shows(row)).length;
    this.#dispatch(removal(documentText(this.#view.state), from, to));
    const rows = this.rows.filter((row) => this.shows(row));
    const next = rows[Math.min(index, rows.length - 1)];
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
