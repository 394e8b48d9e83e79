import { whenInputIsShown } from "@/kit/input-first";
import type { Buffers } from "./buffers.svelte";
import type { Project } from "./project.svelte";

const PARALLEL_READS = 8;

export const isLatex = (path: string) => /\.(tex|ltx|sty|cls)$/i.test(path);

/** A reactive getter of texts by path. */
export type SettledTexts = () => ReadonlyMap<string, string>;

/**
 * Raises the pauses that are due one task at a time, each once the latest key has been drawn: what
 * follows a pause (an outline, a model of the document, a word count) takes tens of milliseconds in
 * a long file, and a key that arrives meanwhile goes first instead of waiting for all of it.
 */
export class PauseTurns {
  readonly #due: { raise(): void }[] = [];
  #waiting = false;

  add(pause: { raise(): void }): void {
    if (!this.#due.includes(pause)) this.#due.push(pause);
    this.#next();
  }

  drop(pause: { raise(): void }): void {
    const index = this.#due.indexOf(pause);
    if (index >= 0) this.#due.splice(index, 1);
  }

  #next(): void {
    if (this.#waiting || this.#due.length === 0) return;
    this.#waiting = true;
    void whenInputIsShown().then(() =>
      setTimeout(() => {
        this.#waiting = false;
        this.#due.shift()?.raise();
        this.#next();
      }),
    );
  }
}

/** A reactive signal that is raised once edits have paused. */
class Pause {
  #raised = $state(0);
  #timer: ReturnType<typeof setTimeout> | undefined;

  constructor(
    readonly delay: number,
    readonly concerns: (path: string) => boolean,
    readonly turns: PauseTurns,
  ) {}

  track(): number {
    return this.#raised;
  }

  restart(): void {
    this.cancel();
    this.#timer = setTimeout(() => this.turns.add(this), this.delay);
  }

  raise(): void {
    this.cancel();
    this.#raised++;
  }

  cancel(): void {
    clearTimeout(this.#timer);
    this.turns.drop(this);
  }
}

/** The texts of all editable files, open or not, for whatever is worked out from many of them. */
export class SourceTexts {
  readonly #project: Project;
  readonly #buffers: Buffers;
  /** Not reactive: readers learn of changes through `settled`, and not at every keystroke. */
  readonly #texts = new Map<string, string>();
  readonly #pauses: Pause[] = [];
  readonly #turns = new PauseTurns();

  constructor(project: Project, buffers: Buffers) {
    this.#project = project;
    this.#buffers = buffers;
    buffers.observe({
      opened: ({ path, current }) => {
        if (this.#texts.get(path) !== current) this.#update(() => this.#texts.set(path, current));
      },
      edited: ({ path, current }) => {
        this.#texts.set(path, current);
        for (const pause of this.#pauses) if (pause.concerns(path)) pause.restart();
      },
      moved: ({ path, current }, from) =>
        this.#update(() => this.#texts.set(path, current).delete(from)),
      removed: ({ path }) => this.#update(() => this.#texts.delete(path)),
    });
  }

  /** The file's text as it is now; null when it is unknown or unreadable. Not reactive. */
  text(path: string): string | null {
    return this.#texts.get(path) ?? null;
  }

  /**
   * The texts of the files that `concerns` accepts. What is derived from them follows edits once
   * these have paused for `delay` ms, and every other change at once.
   */
  settled(delay: number, concerns: (path: string) => boolean): SettledTexts {
    const pause = new Pause(delay, concerns, this.#turns);
    this.#pauses.push(pause);
    return () => {
      pause.track();
      return new Map([...this.#texts].filter(([path]) => concerns(path)));
    };
  }

  /** The present texts of the LaTeX files besides the main file. Not reactive. */
  besideMainFile(): string[] {
    const isOther = (path: string) => path !== this.#project.root && !path.endsWith(".bib");
    return [...this.#texts].flatMap(([path, text]) => (isOther(path) ? text : []));
  }

  /** Follows the project's list of files, and reads the `changed` ones again. */
  async refresh(changed: readonly string[] = []): Promise<void> {
    const isClosed = (path: string) => !this.#buffers.get(path);
    const wanted = this.#project.paths.filter(
      (path) => this.#project.isEditable(path) && isClosed(path),
    );
    const unread = wanted.filter((path) => !this.#texts.has(path) || changed.includes(path));
    const reader = async () => {
      for (let path = unread.pop(); path !== undefined; path = unread.pop()) {
        // An unreadable file defines nothing; opening it tells the user why.
        const disk = await this.#buffers.readDisk(path).catch(() => null);
        if (!isClosed(path)) continue;
        if (disk) this.#texts.set(path, disk.text);
        else this.#texts.delete(path);
      }
    };
    await Promise.all(Array.from({ length: PARALLEL_READS }, reader));
    this.#update(() => {
      for (const path of this.#texts.keys()) {
        if (isClosed(path) && !this.#project.isEditable(path)) this.#texts.delete(path);
      }
    });
  }

  dispose(): void {
    for (const pause of this.#pauses) pause.cancel();
  }

  #update(change: () => void): void {
    change();
    for (const pause of this.#pauses) pause.raise();
  }
}
