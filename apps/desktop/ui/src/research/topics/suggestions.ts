import { similarity, writtenForm, type TopicModel } from "./model";
import { foldTopic, wordRuns } from "./tokens";

/** A connection that the words of two cards suggest. */
export interface Suggestion {
  /** The two card ids, sorted. */
  pair: [string, string];
  score: number;
  /** Up to two written forms that both cards use. */
  terms: string[];
}

const LINK_FLOOR = 0.18;
const MAX_PER_CARD = 3;

export const pairKey = (a: string, b: string): [string, string] => (a < b ? [a, b] : [b, a]);

/**
 * The terms two cards share (topics aside), strongest first, as written forms that share no
 * word with one taken before; pairs of words count 1.6 times.
 */
export function sharedTerms(model: TopicModel, a: number, b: number, count = 2): string[] {
  const first = model.vectors[a]!;
  const second = model.vectors[b]!;
  const shared: [string, number][] = [];
  for (const [term, weight] of first) {
    const other = second.get(term);
    if (other === undefined || term.startsWith("#")) continue;
    shared.push([term, weight * other * (term.includes(" ") ? 1.6 : 1)]);
  }
  shared.sort((x, y) => y[1] - x[1] || (x[0] < y[0] ? -1 : x[0] > y[0] ? 1 : 0));
  const taken: string[] = [];
  const keys = new Set<string>();
  const german = model.german[a]! && model.german[b]!;
  for (const [term] of shared) {
    const words = term.split(" ");
    if (words.some((word) => keys.has(word))) continue;
    taken.push(writtenForm(model, term, german));
    for (const word of words) keys.add(word);
    if (taken.length === count) break;
  }
  return taken;
}

export interface LinkFilter {
  /** Whether the two cards are connected already, or the user refused the suggestion. */
  excluded(a: string, b: string): boolean;
}

function candidates(model: TopicModel, filter: LinkFilter, only?: number) {
  const pairs: { a: number; b: number; score: number; key: string }[] = [];
  const count = model.ids.length;
  for (let a = 0; a < count; a++) {
    if (only !== undefined && a !== only) {
      const score = similarity(model, a, only);
      const [x, y] = a < only ? [a, only] : [only, a];
      if (score >= LINK_FLOOR && !filter.excluded(model.ids[x]!, model.ids[y]!)) {
        pairs.push({ a: x, b: y, score, key: `${model.ids[x]} ${model.ids[y]}` });
      }
      continue;
    }
    if (only !== undefined) continue;
    for (let b = a + 1; b < count; b++) {
      const score = similarity(model, a, b);
      if (score >= LINK_FLOOR && !filter.excluded(model.ids[a]!, model.ids[b]!)) {
        pairs.push({ a, b, score, key: `${model.ids[a]} ${model.ids[b]}` });
      }
    }
  }
  return pairs.sort((x, y) => y.score - x.score || (x.key < y.key ? -1 : 1));
}

const suggestion = (model: TopicModel, { a, b, score }: { a: number; b: number; score: number }) =>
  ({
    pair: pairKey(model.ids[a]!, model.ids[b]!),
    score,
    terms: sharedTerms(model, a, b),
  }) satisfies Suggestion;

/** The suggested connections of the whole board: at most three a card. */
export function boardSuggestions(model: TopicModel, filter: LinkFilter): Suggestion[] {
  const total = Math.max(6, Math.min(120, Math.round(0.6 * model.ids.length)));
  const perCard = new Map<number, number>();
  const chosen: Suggestion[] = [];
  for (const pair of candidates(model, filter)) {
    if (chosen.length >= total) break;
    if ((perCard.get(pair.a) ?? 0) >= MAX_PER_CARD || (perCard.get(pair.b) ?? 0) >= MAX_PER_CARD)
      continue;
    perCard.set(pair.a, (perCard.get(pair.a) ?? 0) + 1);
    perCard.set(pair.b, (perCard.get(pair.b) ?? 0) + 1);
    chosen.push(suggestion(model, pair));
  }
  return chosen;
}

/** The three strongest suggestions of one card. */
export function cardSuggestions(model: TopicModel, id: string, filter: LinkFilter): Suggestion[] {
  const index = model.ids.indexOf(id);
  if (index < 0) return [];
  return candidates(model, filter, index)
    .slice(0, MAX_PER_CARD)
    .map((pair) => suggestion(model, pair));
}

const quotedList = (items: string[]) => items.join(" and ");

/**
 * Why two cards belong together, in one sentence built on this computer: the topics they share,
 * else the words they share.
 */
export function linkReason(sharedTopics: string[], terms: string[]): string {
  if (sharedTopics.length === 1) return `Both have the topic ${sharedTopics[0]}`;
  if (sharedTopics.length > 1)
    return `Both have the topics ${quotedList(sharedTopics.slice(0, 2))}`;
  if (terms.length > 0) return `Both mention ${quotedList(terms.slice(0, 2))}`;
  return "They use similar words";
}

const capitalised = (text: string) => text.charAt(0).toLocaleUpperCase() + text.slice(1);

/**
 * Up to two topics to offer a card: the name of its named group, then topics of the board whose
 * words the card has, then its own words that some but not most cards share. None is on the
 * card or refused for it, and no two share a word.
 */
export function suggestedTopics(
  model: TopicModel,
  id: string,
  known: { topics: readonly string[]; refused: readonly string[]; group: string | null },
): string[] {
  const index = model.ids.indexOf(id);
  if (index < 0) return [];
  const vector = model.vectors[index]!;
  const german = model.german[index]!;
  const own = new Set([...known.topics, ...known.refused].map(foldTopic));
  const ownWords = new Set(
    known.topics.flatMap((topic) =>
      wordRuns(topic)
        .flat()
        .map((w) => w.key),
    ),
  );
  const chosen: string[] = [];
  const keys = new Set<string>();
  const offer = (topic: string, words: string[]) => {
    if (chosen.length >= 2 || !topic.trim() || own.has(foldTopic(topic))) return;
    if (chosen.some((taken) => foldTopic(taken) === foldTopic(topic))) return;
    if (words.some((word) => keys.has(word))) return;
    chosen.push(topic);
    for (const word of words) keys.add(word);
  };
  const keysOf = (text: string) =>
    wordRuns(text)
      .flat()
      .map((word) => word.key);

  if (known.group) offer(known.group, keysOf(known.group));

  const boardTopics = [...model.topics.entries()]
    .filter(([folded]) => !own.has(folded))
    .map(([, written]) => {
      const words = keysOf(written);
      const weights = words.map((word) => vector.get(word));
      const whole = words.length > 0 && weights.every((weight) => weight !== undefined);
      const mean = whole ? weights.reduce((sum, w) => sum! + w!, 0)! / words.length : 0;
      return { written, words, mean, whole };
    })
    .filter((topic) => topic.whole)
    .sort((a, b) => b.mean - a.mean || (a.written < b.written ? -1 : 1));
  for (const topic of boardTopics) offer(topic.written, topic.words);

  const total = model.ids.length;
  const terms = [...vector]
    .filter(([term]) => {
      if (term.startsWith("#")) return false;
      const docs = model.df.get(term)!;
      if (docs < 2 || (total >= 6 && docs > total / 2)) return false;
      return !term.split(" ").every((word) => ownWords.has(word));
    })
    .map(([term, weight]) => [term, weight * (term.includes(" ") ? 1.6 : 1)] as const)
    .sort((a, b) => b[1] - a[1] || (a[0] < b[0] ? -1 : 1));
  for (const [term] of terms) offer(capitalised(writtenForm(model, term, german)), term.split(" "));
  return chosen;
}
