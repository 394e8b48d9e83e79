import { failureText, isNotFound } from "@/bridge/failure";
import { filesService } from "@/bridge/files";
import { projectService } from "@/bridge/project";
import { parentFolder } from "@/kit/paths";
import type { Buffer } from "../buffer.svelte";
import type { Buffers } from "../buffers.svelte";
import type { DecodedText } from "../line-endings";
import { isNotText } from "../not-text";
import { AutosaveTimer } from "./autosave-timer";
import type { HistoryRecorder } from "./history-recorder";
import type { SerialQueue } from "./serial-queue";

const AUTOSAVE_DELAY_MS = 1500;

export interface SaveError {
  path: string;
  message: string;
}

/** A file whose saves go through a link to a file outside the project. */
export interface LinkedSave {
  path: string;
  target: string;
}

export interface SaverOptions {
  project: string;
  buffers: Buffers;
  history: HistoryRecorder;
  /** Shared with all else that touches open files on disk. */
  queue: SerialQueue;
  autosave(): boolean;
  /** At least one file was written: these texts, with "\n" line breaks. */
  onWritten(written: readonly { path: string; contents: string }[]): void;
}

/** Writes edited buffers to disk, never over a text that Orvu has not seen. */
export class Saver {
  readonly #options: SaverOptions;
  readonly #timer: AutosaveTimer;
  #failure = $state.raw<{ buffer: Buffer; message: string } | null>(null);
  #linked = $state.raw<LinkedSave | null>(null);
  /** Where the writer has been told once already that saves leave the project. */
  readonly #toldLinks = new Set<string>();
  /** The user asked for the coming save, so conflicts they put off are raised again. */
  #requested = false;
  #disposed = false;
  #paused = 0;

  constructor(options: SaverOptions) {
    this.#options = options;
    this.#timer = new AutosaveTimer({
      delay: AUTOSAVE_DELAY_MS,
      enabled: () => options.autosave() && !this.#disposed && this.#paused === 0,
      save: () => this.#saveAll(),
      queue: options.queue,
    });
    options.buffers.observe({
      edited: () => this.saveSoon(),
      removed: (buffer) => this.#clearFailure(buffer),
    });
  }

  /** The last failed save, for as long as its file is unsaved. */
  get error(): SaveError | null {
    const failure = this.#failure;
    return failure?.buffer.dirty ? { path: failure.buffer.path, message: failure.message } : null;
  }

  /** The first save through a link out of the project, until the writer has seen where it went. */
  get linked(): LinkedSave | null {
    return this.#linked;
  }

  dismissLinked(): void {
    this.#linked = null;
  }

  /** Whether the file is held back by a conflict or could not be written. */
  hasProblem(path: string): boolean {
    return this.error?.path === path || Boolean(this.#options.buffers.get(path)?.conflict);
  }

  /** Saves now, even with autosave off. Never rejects: `dirtyPaths` tells what stayed unsaved. */
  save(): Promise<void> {
    this.#requested = true;
    return this.#timer.flush();
  }

  /** `save` for some files alone, which writes them again should they be missing. */
  saveOnly(buffers: readonly Buffer[]): Promise<void> {
    for (const { path } of buffers) this.keepMissing(path);
    return this.#options.queue.run(() => this.#save(buffers, true));
  }

  /** Saves after the usual pause, as an edit does. */
  saveSoon(): void {
    this.#timer.touch();
  }

  /** Does now what the autosave would do later; nothing when autosave is off. */
  async autosaveNow(): Promise<void> {
    if (this.#options.autosave() && this.#paused === 0) await this.#timer.flush();
  }

  /**
   * Runs `work`, which another program's writes to the files may overlap, with no timed save
   * meanwhile; a save that is asked for still runs. The edits made meanwhile are saved after.
   */
  async pauseWhile<T>(work: () => Promise<T>): Promise<T> {
    this.#paused++;
    this.#timer.cancel();
    try {
      return await work();
    } finally {
      if (--this.#paused === 0 && this.#options.buffers.dirtyPaths.length > 0) this.saveSoon();
    }
  }

  /** Saves, and waits until the history holds every saved text. */
  async flush(): Promise<void> {
    await this.save();
    await this.#options.history.flush();
  }

  /** Has a file that disappeared from disk written again by the next save. */
  keepMissing(path: string): void {
    const buffer = this.#options.buffers.get(path);
    if (buffer?.presence !== "missing") return;
    buffer.presence = "kept";
    this.saveSoon();
  }

  /** Nothing is saved by itself from now on: the user may have chosen "Don't Save". */
  dispose(): void {
    this.#disposed = true;
    this.#timer.cancel();
  }

  #saveAll(): Promise<void> {
    const requested = this.#requested;
    this.#requested = false;
    return this.#save(this.#options.buffers.all, requested);
  }

  async #save(buffers: readonly Buffer[], requested: boolean): Promise<void> {
    if (!this.error) this.#failure = null;
    const written: { path: string; contents: string }[] = [];
    for (const buffer of buffers) {
      if (!buffer.dirty || buffer.presence === "missing" || buffer.notText) continue;
      if (buffer.conflict && !buffer.conflict.deferred) continue;
      try {
        if (!(await this.#mayWrite(buffer, requested))) continue;
        written.push({ path: buffer.path, contents: await this.#write(buffer) });
      } catch (failure) {
        this.#failure = { buffer, message: failureText(failure) };
      }
    }
    if (written.length > 0) this.#options.onWritten(written);
  }

  /** Looks at the disk first, and notes on the buffer whatever stands against writing. */
  async #mayWrite(buffer: Buffer, requested: boolean): Promise<boolean> {
    const disk = await this.#readUnlessGone(buffer.path);
    if (disk === "notText") {
      // Trying again can't help: the writer chooses between this text and closing the file.
      buffer.notText = true;
      buffer.conflict = null;
      return false;
    }
    if (!disk) {
      buffer.conflict = null;
      if (buffer.presence !== "kept") buffer.presence = "missing";
      return buffer.presence === "kept";
    }
    buffer.lineEnding = disk.lineEnding;
    buffer.presence = "present";
    if (disk.text !== buffer.saved && disk.text !== buffer.current) {
      const deferred = !requested && buffer.conflict?.diskText === disk.text;
      buffer.conflict = { diskText: disk.text, deferred };
      return false;
    }
    buffer.conflict = null;
    buffer.saved = disk.text;
    return buffer.dirty;
  }

  async #readUnlessGone(path: string): Promise<DecodedText | "notText" | null> {
    try {
      return await this.#options.buffers.readDisk(path);
    } catch (failure) {
      if (isNotFound(failure)) return null;
      if (isNotText(failure)) return "notText";
      throw failure;
    }
  }

  /** Answers the text written. */
  async #write(buffer: Buffer): Promise<string> {
    const { project, history } = this.#options;
    const folder = parentFolder(buffer.path);
    if (buffer.presence === "kept" && folder) {
      // This fails when the folder is still there; any other reason fails the write as well.
      await Promise.allSettled([filesService.create(project, folder, true)]);
    }
    const text = buffer.current;
    const target = await projectService.writeText(project, buffer.path, buffer.encode(text));
    buffer.saved = text;
    if (target && !this.#toldLinks.has(buffer.path)) {
      this.#toldLinks.add(buffer.path);
      this.#linked = { path: buffer.path, target };
    }
    buffer.presence = "present";
    this.#clearFailure(buffer);
    history.saved(buffer);
    return text;
  }

  #clearFailure(buffer: Buffer): void {
    if (this.#failure?.buffer === buffer) this.#failure = null;
  }
}
