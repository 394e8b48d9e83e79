import { sameValue } from "@/kit/same-value";
import { computeDocument } from "@/latex/document/model";
import type { DocumentModel, MatterCommand } from "@/latex/document/types";
import { buildOutline, type Outline, type OutlineEntry } from "@/latex/outline/outline";
import { readTitle } from "@/latex/readers/outline";
import type { Project } from "../project.svelte";
import { isLatex, type SettledTexts, type SourceTexts } from "../source-texts.svelte";
import { DefinitionsAggregator, type ProjectDefinitions } from "./definitions";
import { inWorker, ReadAside } from "./read-aside.svelte";
import { TEXT_READERS } from "./text-readers";
import { countDocument, type DocumentWords } from "./word-count";

const OUTLINE_DELAY_MS = 150;
const DEFINITIONS_DELAY_MS = 250;
/** As the definitions, but worked out in a turn of its own after them. */
const MODEL_DELAY_MS = 250;
const WORDS_DELAY_MS = 400;

const NO_OUTLINE: Outline = { entries: [], starts: new Map() };

/** What the sources say about the document as a whole. Each answer is worked out when first read. */
export class Structure {
  readonly definitions: ProjectDefinitions;
  /** Null without a main file, as is `words`. */
  readonly model: DocumentModel | null;
  readonly words: DocumentWords | null;
  /** The main file's outline, or the active file's own when that is no part of the document. */
  readonly outline: Outline;
  /** The document's `\title`, else the folder's name. */
  readonly title: string;

  readonly #project: Project;
  readonly #scan = new ReadAside(TEXT_READERS.scan, inWorker("scan")).get;
  readonly #outlineTexts: SettledTexts;

  constructor(project: Project, sources: SourceTexts, active: () => string | null) {
    this.#project = project;
    this.#outlineTexts = sources.settled(OUTLINE_DELAY_MS, isLatex);
    const definitionTexts = sources.settled(DEFINITIONS_DELAY_MS, isLatex);
    const modelTexts = sources.settled(MODEL_DELAY_MS, isLatex);
    const wordTexts = sources.settled(WORDS_DELAY_MS, isLatex);
    const aggregator = new DefinitionsAggregator();
    const count = new ReadAside(TEXT_READERS.words, inWorker("words")).get;

    this.definitions = $derived(aggregator.update(definitionTexts(), project.root));
    this.model = $derived.by(() => {
      const { root } = project;
      const texts = modelTexts();
      const { definitions } = this.definitions;
      return root === null
        ? null
        : computeDocument({ root, definitions, read: (path) => texts.get(path) });
    });
    // A pause that changed no heading or count, the usual one, leaves what shows them as it was.
    let words: DocumentWords | null = null;
    this.words = $derived.by(() => {
      const next =
        project.root === null ? null : countDocument(project.root, over(wordTexts(), count));
      return (words = sameValue(words, next) ? words : next);
    });
    this.title = $derived(readTitle(wordTexts().get(project.root ?? "") ?? "") ?? project.name);

    let outline = NO_OUTLINE;
    const documentOutline = $derived.by(() => {
      const next = this.outlineFrom(project.root);
      return (outline = sameValue(outline, next) ? outline : next);
    });
    this.outline = $derived.by(() => {
      const path = active();
      const apart = path && project.kindOf(path) === "tex" && !documentOutline.starts.has(path);
      return apart ? this.outlineFrom(path) : documentOutline;
    });
  }

  /** The outline of one file with all it includes, in the words that the document prints. */
  outlineFrom(start: string | null): Outline {
    if (start === null) return NO_OUTLINE;
    const { model } = this;
    const scan = over(this.#outlineTexts(), this.#scan);
    const outline = buildOutline(start, {
      root: this.#project.root,
      scan: (path) => (path !== start && model?.inactive.has(path) ? null : scan(path)),
    });
    if (model) for (const entry of outline.entries) entry.label = printedLabel(entry, model);
    return outline;
  }
}

/** `read` by path; null for a file that `texts` lacks. */
function over<Result>(
  texts: ReadonlyMap<string, string>,
  read: (text: string, path: string) => Result,
): (path: string) => Result | null {
  return (path) => {
    const text = texts.get(path);
    return text === undefined ? null : read(text, path);
  };
}

function printedLabel({ matter, command, title, label }: OutlineEntry, model: DocumentModel) {
  const listTitle = matter ? model.matterTitles[command as MatterCommand] : undefined;
  return listTitle || (title.includes("\\") && model.title(title)) || label;
}
