import type { ResearchStore } from "./store.svelte";

export const NOTE_SAVE_MS = 600;
export const CONNECTION_NOTE_SAVE_MS = 700;
const SAVED_SHOWN_MS = 2000;

/**
 * Saves what is typed (a card's note, by default) a moment after typing stops, and at once when
 * the store flushes (before a window closes, the board goes back or Orvu quits), so that no note
 * typed is lost.
 */
export class NoteSaver {
  status = $state<"idle" | "saving" | "saved" | "failed">("idle");
  failure = $state<string | null>(null);
  private pending: { id: string; note: string } | null = null;
  private timer: ReturnType<typeof setTimeout> | undefined;
  private shown: ReturnType<typeof setTimeout> | undefined;
  private readonly release: () => void;
  private readonly store: ResearchStore;
  private readonly delay: number;
  private readonly save: (id: string, text: string) => Promise<void> | void;
  private readonly unchanged: (id: string, text: string) => boolean;

  constructor(
    store: ResearchStore,
    options: {
      delay?: number;
      save?: (id: string, text: string) => Promise<void> | void;
      unchanged?: (id: string, text: string) => boolean;
    } = {},
  ) {
    this.store = store;
    this.delay = options.delay ?? NOTE_SAVE_MS;
    this.save = options.save ?? ((id, note) => store.update(id, { note }, true));
    this.unchanged = options.unchanged ?? ((id, note) => store.card(id)?.note === note);
    this.release = store.hold(() => this.flush());
  }

  /** Something typed waits to be saved. */
  get typing(): boolean {
    return this.pending !== null;
  }

  typed(id: string, note: string): void {
    this.pending = { id, note };
    clearTimeout(this.timer);
    this.timer = setTimeout(() => void this.flush(), this.delay);
  }

  async flush(): Promise<void> {
    clearTimeout(this.timer);
    const pending = this.pending;
    this.pending = null;
    if (!pending || this.unchanged(pending.id, pending.note)) return;
    this.status = "saving";
    clearTimeout(this.shown);
    try {
      await this.save(pending.id, pending.note);
      this.status = "saved";
      this.shown = setTimeout(() => (this.status = "idle"), SAVED_SHOWN_MS);
    } catch (error) {
      this.status = "failed";
      this.failure = error instanceof Error ? error.message : String(error);
    }
  }

  /** Saves what is pending and stops. */
  async dispose(): Promise<void> {
    await this.flush();
    this.release();
    clearTimeout(this.shown);
  }
}
