import { readStoredJson, storeJson } from "@/kit/storage";
import type { SpellLanguage } from "@/latex/spelling/language";
import type { FromSpeller, ToSpeller } from "./messages";

const PERSONAL_KEY = "spell-personal";

/** What the editor asks while spelling is on. */
export interface SpellProvider {
  readonly language: SpellLanguage;
  /** The misspelled ones among `words`. */
  check(words: readonly string[]): Promise<Set<string>>;
  suggest(word: string): Promise<string[]>;
  /** Accepts the word from now on, here and after a restart. */
  add(word: string): void;
  dispose(): void;
}

/** The user's own words: sorted, without duplicates; a damaged list counts as empty. */
export function personalWords(): string[] {
  const stored = readStoredJson(PERSONAL_KEY);
  const valid = Array.isArray(stored) && stored.every((word) => typeof word === "string");
  return valid ? (stored as string[]) : [];
}

function rememberWord(word: string): void {
  const words = new Set(personalWords()).add(word);
  storeJson(PERSONAL_KEY, [...words].sort());
}

/** A provider whose dictionary loads in a worker of its own. */
export function spellProvider(language: SpellLanguage): SpellProvider {
  const worker = new Worker(new URL("./spell-worker.ts", import.meta.url), { type: "module" });
  const pending = new Map<number, (words: string[]) => void>();
  let nextId = 1;
  const post = (message: ToSpeller) => worker.postMessage(message);
  const ask = (message: (id: number) => ToSpeller) =>
    new Promise<string[]>((resolve) => {
      const id = nextId++;
      pending.set(id, resolve);
      post(message(id));
    });
  worker.onmessage = ({ data }: MessageEvent<FromSpeller>) => {
    if (data.type !== "result") return;
    pending.get(data.id)?.(data.words);
    pending.delete(data.id);
  };
  post({ type: "init", language, personal: personalWords() });
  return {
    language,
    check: async (words) => new Set(await ask((id) => ({ type: "check", id, words: [...words] }))),
    suggest: (word) => ask((id) => ({ type: "suggest", id, word })),
    add(word) {
      post({ type: "add", word });
      rememberWord(word);
    },
    dispose() {
      worker.terminate();
      for (const resolve of pending.values()) resolve([]);
      pending.clear();
    },
  };
}
