export interface NoticeAction {
  label: string;
  run: () => unknown;
}

export interface Notice {
  id: number;
  text: string;
  actions: NoticeAction[];
  detail?: string;
  /** A short hint without actions, rather than the report of something done. */
  hint: boolean;
}

/** The window's one transient message. A newer one replaces the older. */
class Notices {
  current = $state.raw<Notice | null>(null);
  #lastId = 0;

  show(text: string, extras: { actions?: NoticeAction[]; detail?: string } = {}): void {
    this.current = { id: ++this.#lastId, text, actions: [], hint: false, ...extras };
  }

  hint(text: string, detail?: string): void {
    this.current = { id: ++this.#lastId, text, actions: [], hint: true, detail };
  }

  clear(): void {
    this.current = null;
  }
}

export const notices = new Notices();
