import { copyText } from "@/bridge/app";
import { researchWindowService, type CiteAnswer } from "@/bridge/research-window";
import type { CardEntry } from "@/bridge/research";
import { notices } from "@/kit/notices.svelte";
import type { ResearchStore } from "@/research/store.svelte";

const ANSWER_WITHIN_MS = 45_000;

/** Citing from the research window: the main window, which holds the paper, does it. */
export class RemoteCiter {
  citing = $state<string | null>(null);
  private timer: ReturnType<typeof setTimeout> | undefined;
  private readonly store: ResearchStore;
  private readonly library: () => ResearchStore | null;
  private readonly stop: () => void;

  /** `store` is the project's space; a card of `library` is cited from the library. */
  constructor(store: ResearchStore, library: () => ResearchStore | null = () => null) {
    this.store = store;
    this.library = library;
    this.stop = researchWindowService.onCited((answer) => void this.answered(answer));
  }

  cite(card: CardEntry, fromLibrary = false): void {
    if (this.citing) return;
    this.citing = card.id;
    this.timer = setTimeout(() => {
      this.citing = null;
      notices.show("Couldn't cite the card", {
        detail: "The main window didn't answer. Check that the project is still open there.",
      });
    }, ANSWER_WITHIN_MS);
    void researchWindowService.cite({
      project: this.store.project,
      id: card.id,
      library: fromLibrary || this.store.library,
    });
  }

  private async answered(answer: CiteAnswer): Promise<void> {
    if (answer.id !== this.citing || answer.project !== this.store.project) return;
    clearTimeout(this.timer);
    this.citing = null;
    if (answer.message) {
      notices.show("Couldn't cite the card", { detail: answer.message });
      return;
    }
    if (!answer.key) return;
    this.store.scheduleReload();
    this.library()?.scheduleReload();
    if (!answer.inserted) {
      await copyText(`\\cite{${answer.key}}`);
      notices.hint(
        `Copied \\cite{${answer.key}}. Put the cursor where the citation goes in the main window and paste it.`,
      );
    }
  }

  dispose(): void {
    clearTimeout(this.timer);
    this.stop();
  }
}
