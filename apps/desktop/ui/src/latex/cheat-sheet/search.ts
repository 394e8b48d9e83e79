import { catalogue } from "./catalogue";
import vocabulary from "./data/vocabulary.json";
import type { CheatEntry, EntryKind } from "./entry";
import { WordIndex } from "./word-index";
import { commandNames, wordsOf } from "./words";

/** The order in which kinds are listed, and in which equal scores are ranked. */
export const KIND_ORDER: readonly EntryKind[] = ["recipe", "command", "error", "symbol"];

const STOP_WORDS = new Set(vocabulary.stopWords.split(" "));
const SPEAKS_OF_TROUBLE = /error|warning|problem|fail|wrong|undefined|missing/;

/** Up to this many words are a search term, of which every word must match. More are a sentence. */
const LONGEST_TERM = 2;

const BONUS = { name: 30, title: 30, titleStart: 12, inTitle: 6 };
const DISCOUNT = { symbol: 0.8, unaskedErrorNote: 0.6 };

const index = new WordIndex(catalogue);
const primaryNames = new Map(
  catalogue
    .filter(({ kind }) => kind === "command" || kind === "symbol")
    .map((entry) => [entry, commandNames(entry.template || entry.code).at(0)]),
);
const byTitle = new Intl.Collator().compare;

function queryWords(query: string): string[] {
  const words = wordsOf(query);
  const telling = words.filter((word) => !STOP_WORDS.has(word));
  return telling.length > 0 ? telling : words;
}

/** For each entry that any word finds: how many words do, and the sum of their scores. */
function tally(words: string[]): Map<CheatEntry, { matched: number; total: number }> {
  const tallies = new Map<CheatEntry, { matched: number; total: number }>();
  for (const [position, word] of words.entries()) {
    for (const [entry, score] of index.scores(word, position === words.length - 1)) {
      const { matched = 0, total = 0 } = tallies.get(entry) ?? {};
      tallies.set(entry, { matched: matched + 1, total: total + score });
    }
  }
  return tallies;
}

function nameBonus(entry: CheatEntry, phrase: string): number {
  return primaryNames.get(entry) === phrase ? BONUS.name : 0;
}

function titleBonus(entry: CheatEntry, phrase: string): number {
  const title = entry.title.toLowerCase();
  if (title === phrase) return BONUS.title;
  if (phrase.length < 3 || !title.includes(phrase)) return 0;
  return title.startsWith(phrase) ? BONUS.titleStart : BONUS.inTitle;
}

function discount({ kind }: CheatEntry, phrase: string, isSentence: boolean): number {
  if (kind === "symbol") return DISCOUNT.symbol;
  const unasked = kind === "error" && isSentence && !SPEAKS_OF_TROUBLE.test(phrase);
  return unasked ? DISCOUNT.unaskedErrorNote : 1;
}

/** The entries that answer a task, a command name or a message from the log; best first. */
export function searchCheatSheet(query: string): CheatEntry[] {
  const words = queryWords(query);
  const phrase = query.trim().toLowerCase().replace(/^\\/, "");
  const isSentence = words.length > LONGEST_TERM;

  const ranked = [...tally(words)].flatMap(([entry, { matched, total }]) => {
    const coverage = matched / words.length;
    if (coverage < (isSentence ? 0.5 : 1)) return [];
    const score = total * coverage ** 2 + nameBonus(entry, phrase) + titleBonus(entry, phrase);
    return { entry, score: score * discount(entry, phrase, isSentence) };
  });
  ranked.sort(
    (a, b) =>
      b.score - a.score ||
      KIND_ORDER.indexOf(a.entry.kind) - KIND_ORDER.indexOf(b.entry.kind) ||
      byTitle(a.entry.title, b.entry.title),
  );
  return ranked.map(({ entry }) => entry);
}
