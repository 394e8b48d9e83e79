import nspell from "nspell";
import technicalWords from "./technical-words.json";

const MOST_SUGGESTIONS = 6;

/** Typographic apostrophes count as the plain one. */
export function normalWord(word: string): string {
  return word.replace(/[\u2019\u02bc]/g, "'");
}

/** A dictionary with Orvu's technical words and the user's own, and a cache of its verdicts. */
export class SpellChecker {
  readonly #spell: ReturnType<typeof nspell>;
  readonly #verdicts = new Map<string, boolean>();

  constructor(aff: string, dic: string, personal: readonly string[]) {
    this.#spell = nspell(aff, dic);
    for (const word of [...technicalWords, ...personal]) this.#spell.add(normalWord(word));
  }

  isCorrect(word: string): boolean {
    const normal = normalWord(word);
    let verdict = this.#verdicts.get(normal);
    if (verdict === undefined) {
      verdict =
        this.#accepts(normal) || (normal.endsWith("'s") && this.#accepts(normal.slice(0, -2)));
      this.#verdicts.set(normal, verdict);
    }
    return verdict;
  }

  /** The misspelled ones among the distinct words. */
  misspelled(words: readonly string[]): string[] {
    return [...new Set(words)].filter((word) => !this.isCorrect(word));
  }

  suggest(word: string): string[] {
    return this.#spell.suggest(normalWord(word)).slice(0, MOST_SUGGESTIONS);
  }

  add(word: string): void {
    const normal = normalWord(word);
    this.#spell.add(normal);
    this.#verdicts.set(normal, true);
  }

  #accepts(word: string): boolean {
    return this.#spell.correct(word) || this.#spell.correct(word.toLowerCase());
  }
}
