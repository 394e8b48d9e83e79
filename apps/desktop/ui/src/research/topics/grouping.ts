import { writtenForm, type TopicModel } from "./model";

const FLOOR = 0.2;

/** Only terms that two cards share can make them alike, so only those are looked at. */
function similarities(model: TopicModel): Float64Array {
  const count = model.ids.length;
  const matrix = new Float64Array(count * count);
  const holders = new Map<string, number[]>();
  model.vectors.forEach((vector, card) => {
    for (const term of vector.keys()) {
      if (model.df.get(term)! < 2) continue;
      const list = holders.get(term) ?? [];
      list.push(card);
      holders.set(term, list);
    }
  });
  for (const [term, cards] of holders) {
    for (let i = 0; i < cards.length; i++) {
      const a = cards[i]!;
      const weight = model.vectors[a]!.get(term)!;
      for (let j = i + 1; j < cards.length; j++) {
        const b = cards[j]!;
        const product = weight * model.vectors[b]!.get(term)!;
        matrix[a * count + b] += product;
        matrix[b * count + a] += product;
      }
    }
  }
  return matrix;
}

/** Groups of card indexes by average linkage, largest first; single cards are left out. */
export function groupCards(model: TopicModel): number[][] {
  const count = model.ids.length;
  const matrix = similarities(model);
  const at = (a: number, b: number) => matrix[a * count + b]!;
  const members: (number[] | null)[] = Array.from({ length: count }, (_, index) => [index]);
  const nearest = new Int32Array(count).fill(-1);
  const recompute = (a: number) => {
    let best = -1;
    for (let b = 0; b < count; b++) {
      if (b === a || !members[b]) continue;
      if (best < 0 || at(a, b) > at(a, best)) best = b;
    }
    nearest[a] = best;
  };
  for (let a = 0; a < count; a++) recompute(a);
  for (;;) {
    let first = -1;
    for (let a = 0; a < count; a++) {
      if (!members[a] || nearest[a]! < 0) continue;
      if (first < 0 || at(a, nearest[a]!) > at(first, nearest[first]!)) first = a;
    }
    if (first < 0) break;
    const second = nearest[first]!;
    if (at(first, second) < FLOOR) break;
    const [into, from] = first < second ? [first, second] : [second, first];
    const sizeInto = members[into]!.length;
    const sizeFrom = members[from]!.length;
    for (let other = 0; other < count; other++) {
      if (!members[other] || other === into || other === from) continue;
      const mean =
        (sizeInto * at(other, into) + sizeFrom * at(other, from)) / (sizeInto + sizeFrom);
      matrix[other * count + into] = mean;
      matrix[into * count + other] = mean;
    }
    members[into] = [...members[into]!, ...members[from]!];
    members[from] = null;
    for (let other = 0; other < count; other++) {
      if (!members[other]) continue;
      if (other === into || nearest[other] === into || nearest[other] === from) {
        recompute(other);
      } else {
        const current = nearest[other]!;
        if (
          at(other, into) > at(other, current) ||
          (at(other, into) === at(other, current) && into < current)
        ) {
          nearest[other] = into;
        }
      }
    }
  }
  return members
    .filter((group): group is number[] => !!group && group.length > 1)
    .map((group) => [...group].sort((a, b) => a - b))
    .sort((a, b) => b.length - a.length || a[0]! - b[0]!);
}

interface Scored {
  term: string;
  score: number;
  coverage: number;
}

const capitalise = (text: string) => text.charAt(0).toLocaleUpperCase() + text.slice(1);
const isPair = (term: string) => term.includes(" ");
const contains = (pair: string, word: string) => pair.split(" ").includes(word);

/** A name from the words that the group's cards share most, or "" when they share none. */
export function nameGroup(model: TopicModel, group: number[]): string {
  const n = group.length;
  const sums = new Map<string, { weight: number; docs: number }>();
  for (const card of group) {
    for (const [term, weight] of model.vectors[card]!) {
      const sum = sums.get(term) ?? { weight: 0, docs: 0 };
      sum.weight += weight;
      sum.docs += 1;
      sums.set(term, sum);
    }
  }
  const scored: Scored[] = [...sums]
    .filter(([, sum]) => sum.docs >= 2)
    .map(([term, { weight, docs }]) => ({
      term,
      score: (weight / n) * (docs / n) * (docs / model.df.get(term)!),
      coverage: docs / n,
    }))
    .sort((a, b) => b.score - a.score || (a.term < b.term ? -1 : a.term > b.term ? 1 : 0));
  const german = group.filter((card) => model.german[card]).length * 2 > n;
  const form = (term: string) => capitalise(writtenForm(model, term, german));

  const topic = scored.find(
    (entry) => entry.term.startsWith("#") && entry.coverage * n >= Math.max(2, Math.ceil(n / 2)),
  );
  if (topic) return model.topics.get(topic.term.slice(1)) ?? capitalise(topic.term.slice(1));

  const words = scored.filter((entry) => !entry.term.startsWith("#"));
  const best = words[0];
  if (!best) return "";
  if (isPair(best.term)) return form(best.term);
  const strongPair = (of: Scored, without?: string) =>
    words.find(
      (entry) =>
        isPair(entry.term) &&
        contains(entry.term, of.term) &&
        (without === undefined || !contains(entry.term, without)) &&
        entry.score >= 0.6 * of.score &&
        entry.coverage >= 0.75 * of.coverage,
    );
  const pair = strongPair(best);
  if (pair) return form(pair.term);
  const second = words.find(
    (entry) =>
      entry !== best &&
      !isPair(entry.term) &&
      entry.coverage >= 0.5 &&
      entry.score >= 0.6 * best.score,
  );
  if (!second) return form(best.term);
  const secondTerm = strongPair(second, best.term)?.term ?? second.term;
  return `${form(best.term)} ${german ? "und" : "and"} ${writtenForm(model, secondTerm, german)}`;
}

/** What the grouping answers: each group's name and its card ids. */
export interface TopicGroup {
  name: string;
  cards: string[];
}

export function topicGroups(model: TopicModel): TopicGroup[] {
  return groupCards(model).map((group) => ({
    name: nameGroup(model, group),
    cards: group.map((card) => model.ids[card]!),
  }));
}
