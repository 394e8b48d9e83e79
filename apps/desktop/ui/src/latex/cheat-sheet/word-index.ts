import { BoundedCache } from "../scan/bounded-cache";
import { typingDistance } from "../typing-distance";
import vocabulary from "./data/vocabulary.json";
import type { CheatEntry } from "./entry";
import { commandNames, stem, wordsOf } from "./words";

/** What a word counts for in an entry, by where it stands. */
const WEIGHT = { title: 10, keyword: 8, command: 6, package: 4, summary: 3, category: 2, text: 1 };

/** How well a word of the index stands for a word of the query. */
const QUALITY = {
  exact: 1,
  beingTyped: 0.85,
  synonym: 0.7,
  typo: 0.65,
  prefix: 0.6,
  twoTypos: 0.5,
};

const SYNONYMS = new Map(Object.entries(vocabulary.synonyms));

interface Candidate {
  word: string;
  quality: number;
  typo?: boolean;
}

function weightedWords(entry: CheatEntry): [weight: number, words: string[]][] {
  const { code, template, setup, output, causes, fixes } = entry;
  return [
    [WEIGHT.title, wordsOf(entry.title)],
    [WEIGHT.keyword, entry.keywords.flatMap(wordsOf)],
    [WEIGHT.command, commandNames([code, template, setup].join("\n"))],
    [WEIGHT.package, entry.packages.map(({ name }) => name.toLowerCase())],
    [WEIGHT.summary, wordsOf(entry.summary)],
    [WEIGHT.category, wordsOf(entry.category)],
    [WEIGHT.text, wordsOf([code, output, ...causes, ...fixes].join(" "))],
  ];
}

function typosAllowedIn(word: string): number {
  if (word.length >= 8) return 2;
  return word.length >= 4 ? 1 : 0;
}

/** `word` as a continuation or a misspelling of `wanted`; null when it is neither. */
function nearMiss(wanted: string, word: string, beingTyped: boolean): Candidate | null {
  if (wanted.length >= 2 && word.startsWith(wanted)) {
    return { word, quality: beingTyped ? QUALITY.beingTyped : QUALITY.prefix };
  }
  const allowed = typosAllowedIn(wanted);
  if (allowed === 0 || word.length < 3) return null;
  const typos = typingDistance(wanted, word, allowed);
  if (typos > allowed) return null;
  return { word, quality: typos === 2 ? QUALITY.twoTypos : QUALITY.typo, typo: true };
}

/** The stemmed words of the entries, for finding them by a word, its start, a synonym or a typo. */
export class WordIndex {
  readonly #weights = new Map<string, Map<CheatEntry, number>>();
  /** A key changes one word of a query; the others are answered from here. */
  readonly #recent = new BoundedCache<string, ReadonlyMap<CheatEntry, number>>(64);

  constructor(entries: readonly CheatEntry[]) {
    for (const entry of entries) {
      for (const [weight, words] of weightedWords(entry)) {
        for (const word of words) this.#add(stem(word), entry, weight);
      }
    }
  }

  /** The entries that a word of the query finds, each with the score of its best match. */
  scores(typed: string, beingTyped: boolean): ReadonlyMap<CheatEntry, number> {
    return this.#recent.remember(`${typed} ${beingTyped}`, () => this.#score(typed, beingTyped));
  }

  #score(typed: string, beingTyped: boolean): Map<CheatEntry, number> {
    const scores = new Map<CheatEntry, number>();
    for (const { word, quality, typo } of this.#candidates(typed, beingTyped)) {
      for (const [entry, weight] of this.#weights.get(word) ?? []) {
        // Nearly every word is one slip away from something in the small print.
        if (typo && weight < WEIGHT.summary) continue;
        scores.set(entry, Math.max(scores.get(entry) ?? 0, weight * quality));
      }
    }
    return scores;
  }

  #add(word: string, entry: CheatEntry, weight: number): void {
    const weights = this.#weights.get(word) ?? new Map<CheatEntry, number>();
    weights.set(entry, Math.max(weights.get(entry) ?? 0, weight));
    this.#weights.set(word, weights);
  }

  *#candidates(typed: string, beingTyped: boolean): Generator<Candidate> {
    const wanted = stem(typed);
    for (const word of [wanted, typed]) yield { word, quality: QUALITY.exact };
    for (const word of SYNONYMS.get(wanted) ?? []) yield { word, quality: QUALITY.synonym };
    for (const word of this.#weights.keys()) {
      const candidate = nearMiss(wanted, word, beingTyped);
      if (candidate) yield candidate;
    }
  }
}
