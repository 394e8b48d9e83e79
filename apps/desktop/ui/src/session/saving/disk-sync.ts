import { isNotFound } from "@/bridge/failure";
import { projectService } from "@/bridge/project";
import type { Buffer } from "../buffer.svelte";
import type { Buffers } from "../buffers.svelte";
import type { DecodedText } from "../line-endings";
import { isNotText } from "../not-text";
import type { HistoryRecorder } from "./history-recorder";
import type { Saver } from "./saver.svelte";
import type { SerialQueue } from "./serial-queue";

export interface DiskSyncOptions {
  project: string;
  buffers: Buffers;
  history: HistoryRecorder;
  saver: Saver;
  /** The saver's queue: a reload between a save's check and its write would be written over. */
  queue: SerialQueue;
}

/** Brings what other programs wrote into the buffers, and settles the conflicts that raises. */
export class DiskSync {
  readonly #options: DiskSyncOptions;

  constructor(options: DiskSyncOptions) {
    this.#options = options;
  }

  /**
   * Compares open files (by default all) with the disk. One without edits takes the disk's text,
   * one with edits gets a conflict, one that is gone becomes missing. Answers the first kind.
   */
  reload(paths?: readonly string[]): Promise<string[]> {
    const { buffers, queue } = this.#options;
    return queue.run(async () => {
      const reloaded: string[] = [];
      for (const buffer of buffers.all) {
        if (paths && !paths.includes(buffer.path)) continue;
        const disk = await this.#readOrMarkMissing(buffer);
        if (disk && this.#reconcile(buffer, disk)) reloaded.push(buffer.path);
      }
      return reloaded;
    });
  }

  /** Saves the edited text over the other program's, which goes into the history first. */
  async keepMine(path: string): Promise<void> {
    const { buffers, history, saver } = this.#options;
    await this.#resolve(path, async (buffer, disk) => {
      buffer.lineEnding = disk.lineEnding;
      await history.snapshot(buffer, disk.text, "external");
      buffer.saved = disk.text;
      buffer.conflict = null;
    });
    // This file alone: a save of all would ask again about the files the user put off.
    const buffer = buffers.get(path);
    if (buffer) await saver.saveOnly([buffer]);
  }

  /** Replaces the edited text, which goes into the history first, by the other program's. */
  takeDisk(path: string): Promise<void> {
    return this.#resolve(path, async (buffer, disk) => {
      await this.#options.history.snapshot(buffer, buffer.current, "external");
      this.#adopt(buffer, disk);
    });
  }

  /**
   * Saves the edited text over a file that another program left in another encoding. Its bytes go
   * to the Trash first, since the history keeps UTF-8 text only.
   */
  async keepMineOverNotText(path: string): Promise<void> {
    const { project, buffers, queue, saver } = this.#options;
    const buffer = buffers.get(path);
    if (!buffer?.notText) return;
    await queue.run(async () => {
      await projectService.keepTextOver(project, path, buffer.encode(buffer.current));
      buffer.notText = false;
      buffer.conflict = null;
      buffer.presence = "kept";
    });
    await saver.saveOnly([buffer]);
  }

  decideLater(path: string): void {
    const buffer = this.#options.buffers.get(path);
    if (buffer?.conflict) buffer.conflict = { ...buffer.conflict, deferred: true };
  }

  #resolve(path: string, settle: (buffer: Buffer, disk: DecodedText) => Promise<void>) {
    const { buffers, history, queue } = this.#options;
    return queue.run(async () => {
      const buffer = buffers.get(path);
      if (!buffer) return;
      const disk = await buffers.readDisk(path).catch((failure: unknown) => {
        if (!isNotText(failure)) throw failure;
        // No text settles against bytes that aren't text: the writer chooses again, from the
        // choices for such a file.
        buffer.notText = true;
        buffer.conflict = null;
        return null;
      });
      if (!disk) return;
      history.settle(buffer);
      await settle(buffer, disk);
    });
  }

  async #readOrMarkMissing(buffer: Buffer): Promise<DecodedText | null> {
    try {
      return await this.#options.buffers.readDisk(buffer.path);
    } catch (failure) {
      if (isNotText(failure)) {
        buffer.notText = true;
        buffer.conflict = null;
        return null;
      }
      // A file that is there but unreadable keeps its buffer; the next save reports the reason.
      if (isNotFound(failure) && buffer.presence === "present") {
        buffer.presence = "missing";
        buffer.conflict = null;
      }
      return null;
    }
  }

  /** Answers whether the edited text was replaced. */
  #reconcile(buffer: Buffer, disk: DecodedText): boolean {
    const { text } = disk;
    if (buffer.notText) {
      buffer.notText = false;
      this.#options.saver.saveSoon();
    }
    // Saves passed the file over while it was missing or in conflict.
    if (buffer.presence !== "present" || buffer.conflict) this.#options.saver.saveSoon();
    buffer.presence = "present";
    if (text === buffer.saved) {
      buffer.lineEnding = disk.lineEnding;
      buffer.conflict = null;
      return false;
    }
    const replaces = text !== buffer.current;
    if (replaces && buffer.dirty) {
      if (buffer.conflict?.diskText !== text) buffer.conflict = { diskText: text, deferred: false };
      return false;
    }
    this.#adopt(buffer, disk);
    return replaces;
  }

  /** The version that waits is written as the file stood before, line endings included. */
  #adopt(buffer: Buffer, { text, lineEnding }: DecodedText): void {
    this.#options.history.settle(buffer);
    buffer.lineEnding = lineEnding;
    buffer.saved = buffer.firstVersion = text;
    buffer.conflict = null;
    this.#options.buffers.edit(buffer.path, text);
  }
}
