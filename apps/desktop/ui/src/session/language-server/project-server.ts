import type { LanguageServerService } from "@/bridge/language-server";
import type { Buffers } from "../buffers.svelte";
import { openChannel, type Channel } from "./channel";
import { LanguageClient, type Definition } from "./client";
import type { CompletionItem, ServerPosition } from "./completion-items";
import { Connection } from "./connection";

const FLUSH_DELAY_MS = 150;
/** How often a server that dies is started again in one project, before completion does without. */
const RESTARTS = 3;

/** What a project's server that ended by itself did next: started again, or no more. */
export type ServerEnding = "restarted" | "given up";

/**
 * The language server of one open project: started in the background, told every edit of the open
 * files, and asked for completions and definitions. Without a server it answers nothing.
 */
export class ProjectServer {
  readonly #buffers: Buffers;
  readonly #changed = new Set<string>();
  #running: { channel: Channel; client: LanguageClient } | null = null;
  #stopped = false;
  #timer: ReturnType<typeof setTimeout> | undefined;
  #flushing: Promise<void> = Promise.resolve();
  #stopObserving: (() => void) | null = null;
  readonly #onEnded: (ending: ServerEnding) => void;
  #restarts = 0;

  /** `onEnded` hears of a server that ended without being asked to. */
  constructor(buffers: Buffers, onEnded: (ending: ServerEnding) => void = () => undefined) {
    this.#buffers = buffers;
    this.#onEnded = onEnded;
  }

  /** Resolves once the server runs, or once it is clear that there is none. */
  async start(service: LanguageServerService, folder: string, name: string): Promise<void> {
    let channel: Channel;
    try {
      channel = await openChannel(service, folder);
    } catch {
      // No server beside the program: completion offers the snippets alone.
      return;
    }
    const client = new LanguageClient(new Connection(channel), folder);
    try {
      if (this.#stopped) throw new Error("closed");
      await client.start(name);
      // Closed while the server was starting: nobody would stop it later.
      if (this.#stopped) throw new Error("closed");
      this.#running = { channel, client };
      this.#stopObserving = this.#observe();
      channel.onExit(() => void this.#ended(channel, () => this.start(service, folder, name)));
      for (const buffer of this.#buffers.all) await client.open(buffer.path, buffer.current);
    } catch {
      this.#running = null;
      await client.shutdown();
      await channel.stop().catch(() => undefined);
    }
  }

  get running(): boolean {
    return this.#running !== null;
  }

  async complete(
    path: string,
    position: ServerPosition,
    before: string,
  ): Promise<CompletionItem[]> {
    try {
      await this.flush();
      return (await this.#running?.client.complete(path, position, before)) ?? [];
    } catch {
      return [];
    }
  }

  async definition(path: string, position: ServerPosition): Promise<Definition | null> {
    try {
      await this.flush();
      return (await this.#running?.client.definition(path, position)) ?? null;
    } catch {
      return null;
    }
  }

  /**
   * Sends the texts of the files edited since the last time. Flushes run one after another: a
   * request that follows one must not pass the texts that an earlier flush is still sending.
   */
  flush(): Promise<void> {
    clearTimeout(this.#timer);
    const next = this.#flushing.then(() => this.#sendChanged());
    this.#flushing = next.catch(() => undefined);
    return next;
  }

  async #sendChanged(): Promise<void> {
    const client = this.#running?.client;
    const paths = [...this.#changed];
    this.#changed.clear();
    if (!client) return;
    for (const path of paths) {
      const text = this.#buffers.text(path);
      if (text !== null) await client.change(path, text);
    }
  }

  /** A server that was killed or crashed is started again with the open texts, a few times. */
  async #ended(channel: Channel, restart: () => Promise<void>): Promise<void> {
    if (this.#stopped || this.#running?.channel !== channel || !channel.latest()) return;
    this.#stopObserving?.();
    this.#stopObserving = null;
    this.#running = null;
    await channel.stop().catch(() => undefined);
    if (this.#restarts === RESTARTS) return this.#onEnded("given up");
    this.#restarts += 1;
    this.#onEnded("restarted");
    await restart();
  }

  async stop(): Promise<void> {
    this.#stopped = true;
    clearTimeout(this.#timer);
    this.#stopObserving?.();
    const running = this.#running;
    this.#running = null;
    if (!running) return;
    await running.client.shutdown();
    await running.channel.stop().catch(() => undefined);
  }

  #observe(): () => void {
    const client = () => this.#running?.client;
    return this.#buffers.observe({
      opened: (buffer) =>
        void client()
          ?.open(buffer.path, buffer.current)
          .catch(() => undefined),
      edited: (buffer) => {
        this.#changed.add(buffer.path);
        clearTimeout(this.#timer);
        this.#timer = setTimeout(() => void this.flush().catch(() => undefined), FLUSH_DELAY_MS);
      },
      moved: (buffer, from) => {
        if (this.#changed.delete(from)) this.#changed.add(buffer.path);
        void client()
          ?.open(buffer.path, buffer.current)
          .catch(() => undefined);
      },
      removed: (buffer) => void this.#changed.delete(buffer.path),
    });
  }
}
