import type { LanguageServerService } from "@/bridge/language-server";

/** One run of the language server, as the page sees it: its messages only. */
export interface Channel {
  send(text: string): Promise<unknown>;
  subscribe(handler: (text: string) => void): () => void;
  /** Calls `handler` once, when this run's server has ended. */
  onExit(handler: () => void): () => void;
  /** Whether no later start has taken the core's one server from this run. */
  latest(): boolean;
  stop(): Promise<void>;
}

/**
 * Numbers the starts of this page. The core runs one server at a time, so an old project's channel
 * that stops after a newer start would end the new project's server instead of its own.
 */
let latestStart = 0;

/** Starts a server for the project. Rejects, listening to nothing, when it can't be started. */
export async function openChannel(
  service: LanguageServerService,
  project: string,
): Promise<Channel> {
  const subscribers = new Set<(text: string) => void>();
  const exits = new Set<() => void>();
  let generation: number | null = null;
  const unlisten = service.onMessage((from, text) => {
    if (from === generation) for (const handler of subscribers) handler(text);
  });
  const unlistenExit = service.onExit((from) => {
    if (from === generation) for (const handler of [...exits]) handler();
  });
  const start = ++latestStart;
  const release = () => {
    unlisten();
    unlistenExit();
    subscribers.clear();
    exits.clear();
  };
  try {
    generation = await service.start(project);
  } catch (failure) {
    release();
    throw failure;
  }
  const own = generation;
  // Each message is a call of its own, and nothing orders calls that are in flight together; the
  // server must read an edit before the request that follows it.
  let previous: Promise<unknown> = Promise.resolve();
  return {
    send(text) {
      const sent = previous.then(() => service.send(own, text));
      previous = sent.catch(() => undefined);
      return sent;
    },
    subscribe(handler) {
      subscribers.add(handler);
      return () => subscribers.delete(handler);
    },
    onExit(handler) {
      exits.add(handler);
      return () => exits.delete(handler);
    },
    latest: () => start === latestStart,
    async stop() {
      release();
      if (start === latestStart) await service.stop();
    },
  };
}
