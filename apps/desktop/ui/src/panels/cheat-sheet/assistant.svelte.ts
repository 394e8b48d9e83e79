import type { Answer, CheatSheetService, ModelStatus } from "@/bridge/cheat-sheet";
import { searchCheatSheet } from "@/latex/cheat-sheet/search";
import { isQuestion } from "@/latex/cheat-sheet/words";
import modelNotices from "./model-notices.json";

const PAUSE_MS = 400;
const CANDIDATES = 14;

const NO_MODEL: ModelStatus = { available: false, reason: "platform" };
const FAILED: Answer = { entryIds: [], note: "", error: "failed" };
const WHY_UNAVAILABLE = new Map(Object.entries(modelNotices));

/** Warming up and cancelling only save time, so their failure changes nothing. */
const ignoreFailure = () => {};

function explain(error: string): string | undefined {
  if (error === "cancelled") return undefined;
  return `The on-device model ${error === "timeout" ? "took too long" : "couldn't answer"}.`;
}

/** Puts the questions typed into the cheat sheet to the on-device model, where there is one. */
export class Assistant {
  thinking = $state(false);

  readonly #service: CheatSheetService;
  readonly #onAnswer: (entryIds: string[]) => void;
  #status = $state.raw(NO_MODEL);
  #query = $state("");
  #answered = $state.raw<{ query: string; answer: Answer }>();
  #failure = $state<string>();
  #request = 0;
  #timer?: ReturnType<typeof setTimeout>;

  constructor(service: CheatSheetService, onAnswer: (entryIds: string[]) => void) {
    this.#service = service;
    this.#onAnswer = onAnswer;
  }

  get available(): boolean {
    return this.#status.available;
  }

  /** The last answer, for as long as the query is the one that it answered. */
  get answer(): Answer | null {
    return this.#answered?.query === this.#query ? this.#answered.answer : null;
  }

  /** Why a question gets no answer, when that is worth saying. */
  get notice(): string | null {
    const unanswerable = !this.available && isQuestion(this.#query);
    const reason = unanswerable ? WHY_UNAVAILABLE.get(this.#status.reason) : this.#failure;
    return reason ? `${reason} Showing keyword matches.` : null;
  }

  async start(): Promise<void> {
    this.#status = await this.#service.modelStatus().catch(() => NO_MODEL);
    if (this.available) this.#service.prewarm().catch(ignoreFailure);
    this.#askAfterPause();
  }

  /** Tells it the trimmed query. */
  follow(query: string): void {
    if (query === this.#query) return;
    this.#query = query;
    this.#askAfterPause();
  }

  /** Abandons the query for good. */
  stop(): void {
    this.follow("");
  }

  #askAfterPause(): void {
    clearTimeout(this.#timer);
    this.#request++;
    if (this.thinking) this.#service.cancel().catch(ignoreFailure);
    this.thinking = false;
    this.#failure = undefined;
    if (!this.available || !isQuestion(this.#query)) return;
    this.#timer = setTimeout(() => void this.#ask(this.#query, this.#request), PAUSE_MS);
  }

  async #ask(query: string, request: number): Promise<void> {
    const best = searchCheatSheet(query).slice(0, CANDIDATES);
    if (best.length === 0) return;
    this.thinking = true;
    const candidates = best.map(({ id, title, summary }) => ({ id, title, summary }));
    const answer = await this.#service.ask(query, candidates).catch(() => FAILED);
    if (request !== this.#request) return;
    this.thinking = false;
    if (answer.error !== undefined) {
      this.#failure = explain(answer.error);
      return;
    }
    this.#answered = { query, answer };
    this.#onAnswer(answer.entryIds);
  }
}
