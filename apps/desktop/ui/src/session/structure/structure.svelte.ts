import { scanFile } from "@/latex/outline/file-scan";
import { buildOutline, type Outline } from "@/latex/outline/outline";
import { cachedPerFile } from "../per-file-cache";
import type { Project } from "../project.svelte";
import type { SourceTexts } from "../source-texts.svelte";

const OUTLINE_DELAY_MS = 150;

const NO_OUTLINE: Outline = { entries: [], starts: new Map() };

/** What the sources say about the document as a whole. Each answer is worked out when first read. */
export class Structure {
  /** The main file's outline, or the active file's own when that is no part of the document. */
  readonly outline: Outline;

  readonly #project: Project;
  readonly #scan = cachedPerFile(scanFile);
  readonly #outlineTexts: () => ReadonlyMap<string, string>;

  constructor(project: Project, sources: SourceTexts, active: () => string | null) {
    this.#project = project;
    this.#outlineTexts = sources.settled(OUTLINE_DELAY_MS, (path) => !path.endsWith(".bib"));
    const documentOutline = $derived(this.outlineFrom(project.root));
    this.outline = $derived.by(() => {
      const path = active();
      const apart = path && project.kindOf(path) === "tex" && !documentOutline.starts.has(path);
      return apart ? this.outlineFrom(path) : documentOutline;
    });
  }

  /** The outline of one file with all it includes. */
  outlineFrom(start: string | null): Outline {
    if (start === null) return NO_OUTLINE;
    const texts = this.#outlineTexts();
    return buildOutline(start, {
      root: this.#project.root,
      scan: (path) => {
        const text = texts.get(path);
        return text === undefined ? null : this.#scan(text, path);
      },
    });
  }
}
