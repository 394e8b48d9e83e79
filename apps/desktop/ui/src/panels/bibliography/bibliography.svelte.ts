import { failureText } from "@/bridge/failure";
import { DOI_RESOLVER, lookupService } from "@/bridge/lookups";
import { count } from "@/kit/format";
import { appendEntry, prepareEntry, type PreparedEntry } from "@/latex/bibtex/adding";
import { arxivToBibtex } from "@/latex/bibtex/arxiv";
import { findDuplicates } from "@/latex/bibtex/duplicates";
import { entryOf, readBibRecords, type BibEntry } from "@/latex/bibtex/entries";
import {
  findEntryByIdentifier,
  recogniseIdentifier,
  type Identifier,
} from "@/latex/bibtex/identifiers";
import { citedKeys } from "@/latex/citations/cited-keys";
import { defaultBibliography, writeBibliography } from "@/session/references/bibliography-writer";
import type { Session } from "@/session/session.svelte";

export const RESOLVER_HOST = new URL(DOI_RESOLVER).host;

export type Lookup =
  | { state: "idle" }
  | { state: "busy"; label: string }
  | { state: "error"; message: string }
  | { state: "exists"; key: string; file: string }
  | { state: "found"; prepared: PreparedEntry; target: string };

export type Filter = "all" | "unused" | "duplicates";

/** An entry as the panel lists it. */
export interface ListedEntry extends BibEntry {
  file: string;
  /** Of its `@type{key,` header, from 1. */
  line: number;
}

const IDLE: Lookup = { state: "idle" };

/** The entries of one `.bib` text, all of them, with their lines. */
export function listEntries(file: string, text: string): ListedEntry[] {
  let line = 1;
  let counted = 0;
  return Array.from(readBibRecords(text), (record) => {
    for (; counted < record.from; counted++) if (text[counted] === "\n") line++;
    return { ...entryOf(record), file, line };
  });
}

/** Whether the entry holds every word of the query in its key, title, authors or year. */
export function matchesQuery(entry: BibEntry, query: string): boolean {
  const words = query.toLowerCase().split(/\s+/).filter(Boolean);
  const haystack = [entry.key, entry.title, entry.authors.join(" "), entry.year]
    .join(" ")
    .toLowerCase();
  return words.every((word) => haystack.includes(word));
}

/** Where ArrowDown or ArrowUp moves the selection in a list, which it doesn't leave. */
export function stepSelection(key: string, index: number, length: number): number | null {
  const step = key === "ArrowDown" ? 1 : key === "ArrowUp" ? -1 : 0;
  if (step === 0 || length === 0) return null;
  return Math.min(Math.max(index + step, 0), length - 1);
}

/** What the identifier field says under it while nothing is looked up. */
export function identifierHint(input: string): string {
  const identifier = recogniseIdentifier(input);
  if (!identifier) return "";
  return `${identifier.kind === "doi" ? "DOI" : "arXiv"} ${identifier.value}`;
}

export function noIdentifierMessage(): string {
  return `Paste a DOI such as 10.1145/3290605.3300233, a ${RESOLVER_HOST} link, or an arXiv id such as 2301.01234.`;
}

/** The state of the bibliography panel: the entries of the project's `.bib` files, and lookups. */
export class Bibliography {
  entries = $state.raw<ListedEntry[]>([]);
  lookup = $state.raw<Lookup>(IDLE);
  input = $state("");
  filter = $state<Filter>("all");
  query = $state("");

  readonly #session: Session;
  #loads = 0;
  /** While an entry is written; a second press of "Add" would append it twice. */
  #adding = false;
  /** Each lookup counts; clearing the field drops the answer of the one under way. */
  #asks = 0;

  readonly files: string[] = $derived.by(() => this.#session.project.pathsOfKind("bib"));
  readonly cited: Set<string> = $derived.by(() => {
    void this.#session.references.citing;
    const { project, sources } = this.#session;
    const texts = project.paths.filter((path) => /\.tex$/i.test(path));
    return citedKeys(texts.map((path) => sources.text(path) ?? ""));
  });
  readonly duplicates: Map<string, string> = $derived(findDuplicates(this.entries));
  readonly unused: ListedEntry[] = $derived(this.entries.filter(({ key }) => !this.cited.has(key)));
  readonly shown: ListedEntry[] = $derived.by(() => {
    const filtered =
      this.filter === "unused"
        ? this.unused
        : this.filter === "duplicates"
          ? this.entries.filter(({ key }) => this.duplicates.has(key))
          : this.entries;
    return filtered.filter((entry) => matchesQuery(entry, this.query));
  });

  constructor(session: Session) {
    this.#session = session;
  }

  get heading(): string {
    return count(this.entries.length, "entry", "entries");
  }

  /** Loads the list again whenever the project's bibliography was read anew; the answer stops it. */
  follow(): () => void {
    return $effect.root(() => {
      $effect(() => {
        void [this.#session.references.bibliography, this.files];
        void this.load();
      });
    });
  }

  async load(): Promise<void> {
    const load = ++this.#loads;
    const texts = await this.#readAll();
    if (load === this.#loads)
      this.entries = texts.flatMap(([file, text]) => listEntries(file, text));
  }

  /** The field changed. */
  edited(input: string): void {
    this.input = input;
    if (this.lookup.state !== "busy") this.lookup = IDLE;
  }

  /** Escape in the field: nothing is looked up any more, not even what was asked already. */
  clear(): void {
    this.input = "";
    this.#asks++;
    this.lookup = IDLE;
  }

  /** Looks the pasted identifier up, unless a file holds it already. */
  async find(): Promise<void> {
    if (this.lookup.state === "busy") return;
    const ask = ++this.#asks;
    const current = () => ask === this.#asks;
    const identifier = recogniseIdentifier(this.input);
    if (!identifier) {
      this.lookup = { state: "error", message: noIdentifierMessage() };
      return;
    }
    const texts = await this.#readAll();
    if (!current()) return;
    for (const [file, text] of texts) {
      const entry = findEntryByIdentifier(text, identifier);
      if (entry) {
        this.lookup = { state: "exists", key: entry.key, file };
        return;
      }
    }
    const host = identifier.kind === "doi" ? RESOLVER_HOST : "arXiv";
    this.lookup = { state: "busy", label: `Asking ${host}...` };
    try {
      const fetched = await fetchEntry(identifier);
      if (!current()) return;
      const prepared = prepareEntry(fetched, texts.map(([, text]) => text).join("\n\n"));
      if (!prepared) throw new Error(noEntryMessage(identifier));
      const target = this.files[0] ?? defaultBibliography(this.#session);
      this.lookup = { state: "found", prepared, target };
    } catch (failure) {
      if (current()) this.lookup = { state: "error", message: failureText(failure) };
    }
  }

  /** Chooses the file that a found entry goes to. */
  target(file: string): void {
    if (this.lookup.state === "found") this.lookup = { ...this.lookup, target: file };
  }

  /** Appends the found entry to its file. Answers its key, or null when nothing was added. */
  async add(): Promise<string | null> {
    const found = this.lookup;
    if (found.state !== "found" || this.#adding) return null;
    this.#adding = true;
    try {
      await writeBibliography(this.#session, found.target, (bib) =>
        appendEntry(bib, found.prepared.text),
      );
    } catch (failure) {
      this.lookup = { state: "error", message: failureText(failure) };
      return null;
    } finally {
      this.#adding = false;
    }
    this.input = "";
    this.lookup = IDLE;
    await this.load();
    return found.prepared.key;
  }

  /** Each file with its text; one that can't be read counts as empty. */
  #readAll(): Promise<[string, string][]> {
    const { buffers } = this.#session;
    return Promise.all(
      this.files.map(async (file): Promise<[string, string]> => {
        // The list shows what can be read; adding to such a file reports why it can't.
        const text = await buffers.read(file).catch(() => "");
        return [file, text];
      }),
    );
  }
}

async function fetchEntry({ kind, value }: Identifier): Promise<string> {
  if (kind === "doi") return lookupService.doi(value);
  const entry = arxivToBibtex(await lookupService.arxiv(value), value);
  if (entry === null) throw new Error(`arXiv has no paper with the id ${value}.`);
  return entry;
}

function noEntryMessage({ kind, value }: Identifier): string {
  const host = kind === "doi" ? RESOLVER_HOST : "arXiv";
  return `${host} didn't return a BibTeX entry for ${value}.`;
}
