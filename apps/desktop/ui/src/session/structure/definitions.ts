import { documentSwitches } from "@/latex/document/model";
import { mergeMeanings, type Aliases, type Definitions } from "@/latex/readers/definitions";
import type { AcronymDefinition } from "@/latex/visual/acronyms";
import { readSource, type Source } from "./definition-source";
import { readingOrder } from "./include-graph";
import { inWorker, ReadAside } from "./read-aside.svelte";

/** What the project's `.tex`, `.sty` and `.cls` files define, a later one winning. */
export interface ProjectDefinitions {
  definitions: Definitions;
  /** The names that a `\let` gave commands other than those macros, such as `\textbf`. */
  aliases: Aliases | null;
  /** For the math typesetter. */
  macros: Readonly<Record<string, string>>;
  acronyms: ReadonlyMap<string, AcronymDefinition>;
}

export const NO_DEFINITIONS: ProjectDefinitions = {
  definitions: new Map(),
  aliases: null,
  macros: {},
  acronyms: new Map(),
};

/** Reads each file's definitions aside, as they are read from the main file `root`. */
function sourceReader(root: string | null) {
  return new ReadAside((text, path) => readSource(text, path, root), inWorker("definitions", root))
    .get;
}

function merge(sources: Source[]): ProjectDefinitions {
  return {
    ...mergeMeanings(sources.map((source) => source.definitions)),
    macros: Object.assign({}, ...sources.map((source) => source.macros)),
    acronyms: new Map(sources.flatMap((source) => source.acronyms)),
  };
}

/** Merges the definitions of a project's files, reading only those that changed. */
export class DefinitionsAggregator {
  #root: string | null = null;
  #read = sourceReader(null);
  #signature = "";
  #merged = NO_DEFINITIONS;

  /** Answers the same object for as long as no definition has changed or moved. */
  update(texts: ReadonlyMap<string, string>, root: string | null): ProjectDefinitions {
    if (root !== this.#root) {
      this.#root = root;
      this.#read = sourceReader(root);
    }
    const sourceOf = (path: string) => this.#read(texts.get(path) ?? "", path);
    const order = readingOrder(texts.keys(), root, (path) => sourceOf(path).includes);
    const signature = order.map((path) => path + sourceOf(path).signature).join();
    if (signature === this.#signature) return this.#merged;

    this.#signature = signature;
    this.#merged = merge(order.map(sourceOf));
    if (root !== null && texts.has(root)) {
      this.#merged = merge(this.#activeLast(order, root, texts).map(sourceOf));
    }
    return this.#merged;
  }

  /** Lets the files that the document really reads win over those a conditional switches off. */
  #activeLast(order: string[], root: string, texts: ReadonlyMap<string, string>): string[] {
    const { active, inactive } = documentSwitches({
      root,
      read: (path) => texts.get(path),
      definitions: this.#merged.definitions,
    });
    const idle = order.filter((path) => !active.has(path));
    return [
      ...idle.filter((path) => inactive.has(path)),
      ...idle.filter((path) => !inactive.has(path)),
      ...active,
    ];
  }
}
