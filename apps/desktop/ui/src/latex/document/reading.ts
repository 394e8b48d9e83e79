import type { Command, Shape } from "../scan/scanner";
import { Conditions } from "./conditions";
import { Counters } from "./counters";
import { Expander } from "./expander";
import type {
  DocumentModel,
  DocumentSource,
  InactiveFile,
  LineMark,
  ListEntry,
  SymbolEntry,
} from "./types";

/** All that is known of the document at the place being read. */
export class Reading {
  readonly counters = new Counters();
  readonly conditions = new Conditions();
  readonly expander: Expander;
  /** The option keys of each loaded package. */
  readonly packages = new Map<string, Set<string>>();
  readonly environments: string[] = [];
  /**
   * The environments that `\newtheorem` made: the counter that each steps (null for an unnumbered
   * one), and the title that it prints.
   */
  readonly theorems = new Map<string, { counter: string | null; title: string }>();
  inDocument = false;
  hasClass = false;
  /** False in a book's front and back matter, whose chapters have no numbers. */
  mainMatter = true;
  /** The file and line of the command being handled. */
  place = { file: "", line: 1 };

  readonly lists: Record<"toc" | "figure" | "table" | "listing", ListEntry[]> = {
    toc: [],
    figure: [],
    table: [],
    listing: [],
  };
  readonly symbols: (SymbolEntry & { key: string })[] = [];
  readonly marks = new Map<string, LineMark[]>();
  readonly matterTitles: DocumentModel["matterTitles"] = {};
  readonly included = new Set<string>();
  readonly inactive = new Map<string, InactiveFile>();
  readonly pageFiles = new Set<string>();

  constructor(readonly source: DocumentSource) {
    this.expander = new Expander(this.counters, source.definitions);
  }

  title(text: string): string {
    return this.expander.title(text);
  }

  /** Steps a counter and answers the number that it prints. */
  stepNumber(counter: string): string {
    this.counters.step(counter);
    return this.title(`\\the${counter}`);
  }

  mark(mark: Omit<LineMark, "line">): void {
    const { file, line } = this.place;
    const marks = this.marks.get(file) ?? [];
    marks.push({ line, ...mark });
    this.marks.set(file, marks);
  }

  /** Adds an entry at the level of the sectioning `command`, if the contents go that deep. */
  addToContents(command: string, number: string, title: string): void {
    const level = this.counters.levelOf(command);
    if (level !== null && level <= this.counters.get("tocdepth"))
      this.lists.toc.push({ level, number, title });
  }

  /** Whether `name` is loaded, and whether it has `option`; null when it isn't loaded. */
  hasOption(name: string, option: string): boolean | null {
    return this.packages.get(name)?.has(option) ?? null;
  }
}

/** What a command does once its arguments have been read. */
export interface Handler {
  shape: Shape;
  run(reading: Reading, command: Command): void;
}

/** Handlers by command name. */
export type Handlers = [name: string, handler: Handler][];

/** One handler for each of the `names`, which are separated by blanks. */
export function handle(names: string, shape: Shape, run: Handler["run"]): Handlers {
  return names.split(" ").map((name) => [name, { shape, run }]);
}
