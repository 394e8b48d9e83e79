import { SvelteMap } from "svelte/reactivity";
import { projectService } from "@/bridge/project";
import { applyChanges, type Change } from "@/latex/scan/changes";
import { Buffer } from "./buffer.svelte";
import { decodeText, type DecodedText } from "./line-endings";

export interface BufferObserver {
  opened?(buffer: Buffer): void;
  /** `changes` lead from the previous text to the current one, when the edit came as changes. */
  edited?(buffer: Buffer, changes?: readonly Change[]): void;
  moved?(buffer: Buffer, from: string): void;
  removed?(buffer: Buffer): void;
}

/**
 * The open files of a project, and the one truth about their texts. The editor mirrors them, so
 * an edit made here reaches a file whether it is shown, was shown earlier or never was.
 */
export class Buffers {
  readonly #project: string;
  readonly #byPath = new SvelteMap<string, Buffer>();
  readonly #observers = new Set<BufferObserver>();

  readonly all = $derived([...this.#byPath.values()]);
  readonly dirtyPaths = $derived(this.#pathsWhere((buffer) => buffer.dirty));
  /** Files whose conflict with the disk awaits the user's answer now. */
  readonly conflicts = $derived(this.#pathsWhere(({ conflict }) => conflict?.deferred === false));
  /** Open files that disappeared from disk. */
  readonly missing = $derived(this.#pathsWhere((buffer) => buffer.presence === "missing"));

  constructor(project: string) {
    this.#project = project;
  }

  get(path: string): Buffer | undefined {
    return this.#byPath.get(path);
  }

  /** The edited text; null when the file is not open. */
  text(path: string): string | null {
    return this.get(path)?.current ?? null;
  }

  isDirty(path: string): boolean {
    return this.get(path)?.dirty ?? false;
  }

  /** Answers the function that ends the observation. */
  observe(observer: BufferObserver): () => void {
    this.#observers.add(observer);
    return () => this.#observers.delete(observer);
  }

  /** Opens the file unless it is open. A failed read rejects and opens nothing. */
  async load(path: string): Promise<Buffer> {
    const open = this.get(path);
    if (open) return open;
    const contents = await this.readDisk(path);
    // Another load may have ended first, and its buffer may have been edited since.
    return this.get(path) ?? this.#add(new Buffer(path, contents));
  }

  /** What is on disk now, whatever is open. */
  async readDisk(path: string): Promise<DecodedText> {
    return decodeText(await projectService.readText(this.#project, path));
  }

  /** The edited text of an open file, else the text on disk. Opens nothing. */
  async read(path: string): Promise<string> {
    return this.text(path) ?? (await this.readDisk(path)).text;
  }

  /** Replaces the text of an open file. */
  edit(path: string, text: string): void {
    this.#setText(path, decodeText(text).text);
  }

  /**
   * Takes the text of an editor that shows the buffer, after a change that left it different.
   * An editor holds "\n" line breaks only, so the text is neither decoded nor compared: at every
   * keystroke either would read the whole file.
   */
  typed(buffer: Buffer, text: string): void {
    if (this.get(buffer.path) !== buffer) return;
    buffer.current = text;
    this.#tellEdited(buffer);
  }

  /** Opens the file and applies what `plan` makes of its text. Answers whether anything changed. */
  async change(path: string, plan: (text: string) => readonly Change[]): Promise<boolean> {
    const buffer = await this.load(path);
    return this.apply(buffer, plan(buffer.current));
  }

  /** Applies changes whose positions refer to the buffer's current text. */
  apply(buffer: Buffer, planned: readonly Change[]): boolean {
    const changes = planned.map((change) => ({
      ...change,
      insert: decodeText(change.insert ?? "").text,
    }));
    return this.#setText(buffer.path, applyChanges(buffer.current, changes), changes);
  }

  move(buffer: Buffer, to: string): void {
    const from = buffer.path;
    this.#byPath.delete(from);
    buffer.path = to;
    this.#byPath.set(to, buffer);
    for (const observer of this.#observers) observer.moved?.(buffer, from);
  }

  /** Closes the file; unsaved edits go with it. */
  remove(buffer: Buffer): void {
    this.#byPath.delete(buffer.path);
    for (const observer of this.#observers) observer.removed?.(buffer);
  }

  #add(buffer: Buffer): Buffer {
    this.#byPath.set(buffer.path, buffer);
    for (const observer of this.#observers) observer.opened?.(buffer);
    return buffer;
  }

  #setText(path: string, text: string, changes?: readonly Change[]): boolean {
    const buffer = this.get(path);
    if (!buffer || buffer.current === text) return false;
    buffer.current = text;
    this.#tellEdited(buffer, changes);
    return true;
  }

  #tellEdited(buffer: Buffer, changes?: readonly Change[]): void {
    for (const observer of this.#observers) observer.edited?.(buffer, changes);
  }

  #pathsWhere(matches: (buffer: Buffer) => boolean): string[] {
    return this.all.filter(matches).map((buffer) => buffer.path);
  }
}
