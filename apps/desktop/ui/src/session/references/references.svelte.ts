import { whenInputIsShown } from "@/kit/input-first";
import { readBibEntries, type BibEntry } from "@/latex/bibtex/entries";
import { isGermanDocument } from "@/latex/citations/german";
import {
  citationCollector,
  mentionsIn,
  walkInOrder,
  type Mention,
} from "@/latex/citations/citation-order";
import {
  footnotesPerChapter,
  noteCounter,
  NO_NOTE_COUNTING,
  type NoteCounting,
} from "@/latex/citations/note-numbers";
import { listedOnce } from "@/latex/citations/reference-list";
import { withPreambleInputs } from "@/latex/preamble/inputs";
import type { CitationFamily } from "@/latex/presets/citation-styles";
import type { CiteCommands } from "@/latex/citations/in-text";
import { citeCommands, documentFamily } from "@/latex/presets/document-family";
import { extensionOf } from "@/latex/scan/paths";
import type { Macros } from "@/latex/scan/expansion";
import type { Buffers } from "../buffers.svelte";
import type { BuildLoop } from "../build/build-loop.svelte";
import { cachedPerFile } from "../per-file-cache";
import type { Project } from "../project.svelte";
import { isLatex, type SourceTexts } from "../source-texts.svelte";
import { readArrival } from "../build/arrival";
import type { BuildMarks } from "./build-marks";

const BIBLIOGRAPHY_DELAY_MS = 400;
const CITING_DELAY_MS = 250;

/** How the document cites, and what. */
export interface Citing {
  family: CitationFamily;
  /** Whose `\cite` the document uses. */
  commands: CiteCommands;
  german: boolean;
  /** The keys cited, once each, in the order TeX meets them from the main file. */
  keys: readonly string[];
  /** How footnotes are numbered through the document. */
  notes: NoteCounting;
}

/** What the document can cite and refer to. */
export class References {
  /** The entries of all `.bib` files by key; the first file that defines a key wins. */
  readonly bibliography: ReadonlyMap<string, BibEntry>;
  readonly citing: Citing;
  /** The printed number of each label, as of the last build. */
  labels = $state.raw<BuildMarks["labels"]>(new Map());
  citationMarks = $state.raw<BuildMarks["citationMarks"]>(new Map());

  readonly #project: Project;
  #readings = 0;

  constructor(project: Project, buffers: Buffers, sources: SourceTexts, macros: () => Macros) {
    this.#project = project;
    const texts = sources.settled(BIBLIOGRAPHY_DELAY_MS, (path) => extensionOf(path) === "bib");
    const read = cachedPerFile(readBibEntries);
    this.bibliography = $derived.by(() => {
      const current = texts();
      const files = project.pathsOfKind("bib");
      return firstOfEachKey(files.map((path) => read(current.get(path) ?? "", path)));
    });

    const latexTexts = sources.settled(CITING_DELAY_MS, isLatex);
    const mentions = mentionsPerFile();
    let citing: Citing | undefined;
    this.citing = $derived.by(() => {
      const current = latexTexts();
      const root = project.root;
      const read = (path: string) => current.get(path) ?? null;
      const main = root === null ? "" : withPreambleInputs(read(root) ?? "", root, read);
      // Without a main file, the open files stand in its place, in an order of their own.
      const files = root === null ? buffers.all.map(({ path }) => path).sort() : [root];
      const family = documentFamily(main);
      // Only the main file says where the count starts; Visual mode numbers the footnotes by it,
      // and a notes style its citations.
      const numbered = root !== null;
      const notes = noteCounter(numbered && footnotesPerChapter(main));
      const cited = files.flatMap((file) => {
        const collector = citationCollector();
        const walkers = numbered ? [collector, notes] : [collector];
        walkInOrder(
          file,
          (path) => {
            const text = current.get(path);
            return text === undefined ? null : mentions(text, path, root ?? file);
          },
          ...walkers,
        );
        return collector.keys;
      });
      const next = {
        family,
        commands: citeCommands(main),
        german: isGermanDocument(main, macros()),
        keys: listedOnce(cited, this.bibliography),
        notes: numbered ? notes.counting() : NO_NOTE_COUNTING,
      };
      return (citing = unlessEqual(citing ?? next, next));
    });
  }

  /** Reads the labels and marks again after each new PDF, until the answer is called. */
  follow(build: BuildLoop): () => void {
    return $effect.root(() => {
      $effect(() => {
        if (build.pdf) void this.loadMarks();
      });
    });
  }

  async loadMarks(): Promise<void> {
    const { dir, root } = this.#project;
    const reading = ++this.#readings;
    const marks = root === null ? null : await readArrival("marks", { project: dir, root });
    await whenInputIsShown();
    if (!marks || reading !== this.#readings) return;
    this.labels = unlessEqual(this.labels, marks.labels);
    this.citationMarks = unlessEqual(this.citationMarks, marks.citationMarks);
  }
}

/** Reads a file's mentions again only when its text, or the main file they are resolved from, changed. */
function mentionsPerFile(): (text: string, path: string, root: string) => readonly Mention[] {
  const cache = new Map<string, { text: string; root: string; found: Mention[] }>();
  return (text, path, root) => {
    let entry = cache.get(path);
    if (entry?.text !== text || entry.root !== root) {
      entry = { text, root, found: mentionsIn(text, root) };
      cache.set(path, entry);
    }
    return entry.found;
  };
}

function firstOfEachKey(files: ReadonlyMap<string, BibEntry>[]): ReadonlyMap<string, BibEntry> {
  const merged = new Map<string, BibEntry>();
  for (const [key, entry] of files.flatMap((entries) => [...entries])) {
    if (!merged.has(key)) merged.set(key, entry);
  }
  return merged;
}

/** Most edits and builds change nothing here, and should not have the editor draw again. */
function unlessEqual<Value>(before: Value, after: Value): Value {
  const spelled = (value: Value) => JSON.stringify(value instanceof Map ? [...value] : value);
  return spelled(before) === spelled(after) ? before : after;
}
