import { foldTopic, looksGerman, wordRuns } from "./tokens";

/** What the model reads of a card. */
export interface TopicSource {
  id: string;
  title: string;
  description: string;
  note: string;
  quote: string;
  topics: string[];
  text: string;
}

export interface TopicModel {
  ids: string[];
  /** Per card: term → weight, of unit length. */
  vectors: Map<string, number>[];
  /** Term → number of cards that have it. */
  df: Map<string, number>;
  /** Term → written form → count. */
  surfaces: Map<string, Map<string, number>>;
  /** Folded topic → its first written form. */
  topics: Map<string, string>;
  german: boolean[];
}

const PAIR_SHARE = 0.75;
const TOPIC_WEIGHT = 4;
const FIELDS = [
  ["title", 3],
  ["description", 2],
  ["note", 2],
  ["quote", 2],
  ["text", 0.6],
] as const;

/** Builds the model; the sources are taken in the order of their ids. */
export function buildModel(unsorted: TopicSource[]): TopicModel {
  const sources = [...unsorted].sort((a, b) => (a.id < b.id ? -1 : a.id > b.id ? 1 : 0));
  const surfaces = new Map<string, Map<string, number>>();
  const topics = new Map<string, string>();
  const seen = (term: string, written: string) => {
    const forms = surfaces.get(term) ?? new Map<string, number>();
    forms.set(written, (forms.get(written) ?? 0) + 1);
    surfaces.set(term, forms);
  };
  const counts = sources.map((source) => {
    const count = new Map<string, number>();
    const add = (term: string, weight: number) => count.set(term, (count.get(term) ?? 0) + weight);
    const field = (text: string, weight: number) => {
      for (const run of wordRuns(text)) {
        run.forEach((word, index) => {
          add(word.key, weight);
          seen(word.key, word.written);
          const next = run[index + 1];
          if (next && next.key !== word.key) {
            const pair = `${word.key} ${next.key}`;
            add(pair, PAIR_SHARE * weight);
            seen(pair, `${word.written} ${next.written}`);
          }
        });
      }
    };
    for (const [name, weight] of FIELDS) field(source[name], weight);
    for (const topic of source.topics) {
      const folded = foldTopic(topic);
      if (!folded) continue;
      if (!topics.has(folded)) topics.set(folded, topic.trim().replace(/\s+/g, " "));
      add(`#${folded}`, TOPIC_WEIGHT);
      seen(`#${folded}`, topic.trim());
      field(topic, 2);
    }
    return count;
  });
  const df = new Map<string, number>();
  for (const count of counts)
    for (const term of count.keys()) df.set(term, (df.get(term) ?? 0) + 1);
  const total = sources.length;
  const vectors = counts.map((count) => {
    const vector = new Map<string, number>();
    let length = 0;
    for (const [term, value] of count) {
      const docs = df.get(term)!;
      let weight = Math.log(1 + value) * Math.log((total + 1) / docs);
      if (docs === 1) weight /= 2;
      vector.set(term, weight);
      length += weight * weight;
    }
    length = Math.sqrt(length);
    if (length > 0) for (const [term, weight] of vector) vector.set(term, weight / length);
    return vector;
  });
  const german = sources.map((source) =>
    looksGerman(
      [source.title, source.description, source.note, source.quote, source.text].join("\n"),
    ),
  );
  return { ids: sources.map((source) => source.id), vectors, df, surfaces, topics, german };
}

/** How alike two cards are, over the terms that at least two cards share. */
export function similarity(model: TopicModel, a: number, b: number): number {
  const [small, large] =
    model.vectors[a]!.size < model.vectors[b]!.size
      ? [model.vectors[a]!, model.vectors[b]!]
      : [model.vectors[b]!, model.vectors[a]!];
  let sum = 0;
  for (const [term, weight] of small) {
    const other = large.get(term);
    if (other !== undefined && model.df.get(term)! >= 2) sum += weight * other;
  }
  return sum;
}

/** The most frequent written form of a term, a lower-case one first unless the text is German. */
export function writtenForm(model: TopicModel, term: string, german: boolean): string {
  const forms = [...(model.surfaces.get(term) ?? new Map<string, number>())].sort(
    (a, b) => b[1] - a[1] || (a[0] < b[0] ? -1 : 1),
  );
  const lower = german ? undefined : forms.find(([form]) => form === form.toLocaleLowerCase());
  return (lower ?? forms[0])?.[0] ?? term;
}
