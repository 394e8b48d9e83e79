export const GROUPS = ["Run", "Sections", "Files", "Open recent"] as const;

export interface PaletteEntry {
  id: string;
  group: (typeof GROUPS)[number];
  label: string;
  detail?: string;
  keys?: string | null;
  keywords?: string;
  run(): unknown;
}

export interface Match {
  score: number;
  /** Indexes of the matched characters. */
  positions: number[];
}

export interface Row {
  entry: PaletteEntry;
  positions: number[];
}

const MOST_ROWS = 60;
const MOST_OF_A_SIDE_GROUP = 8;
const SCORE = { character: 1, consecutive: 4, wordStart: 3, prefix: 6, length: -0.01, keyword: -2 };

function startsWord(text: string, index: number): boolean {
  if (index === 0 || /[\s/._:-]/.test(text[index - 1])) return true;
  return /\p{Lu}/u.test(text[index]) && !/\p{Lu}/u.test(text[index - 1]);
}

/** "İ" is the one letter whose lower case is longer, which would shift the positions. */
const lowerCase = (text: string) => text.replaceAll("İ", "I").toLowerCase();

/** Finds the query's characters in `text`, in order. Runs, word starts and short texts score more. */
export function fuzzyMatch(query: string, text: string): Match | null {
  const wanted = lowerCase(query.trim());
  if (wanted === "") return { score: 0, positions: [] };
  const lower = lowerCase(text);
  const positions: number[] = [];
  let score = SCORE.length * text.length + (lower.startsWith(wanted) ? SCORE.prefix : 0);
  for (const character of wanted.replace(/\s/g, "")) {
    const from = (positions.at(-1) ?? -1) + 1;
    const found = lower.indexOf(character, from);
    if (found < 0) return null;
    score += SCORE.character;
    if (found === from && positions.length > 0) score += SCORE.consecutive;
    if (startsWord(text, found)) score += SCORE.wordStart;
    positions.push(found);
    if (character.length === 2) positions.push(found + 1);
  }
  return { score, positions };
}

function matchEntry(query: string, entry: PaletteEntry): Match | null {
  const byLabel = fuzzyMatch(query, entry.label);
  const byKeywords = entry.keywords ? fuzzyMatch(query, entry.keywords) : null;
  if (!byKeywords) return byLabel;
  const score = byKeywords.score + SCORE.keyword;
  return byLabel && byLabel.score >= score ? byLabel : { score, positions: [] };
}

/** The rows to show: the best matches, or for an empty query the start of every group. */
export function rank(query: string, entries: readonly PaletteEntry[]): Row[] {
  if (query.trim() === "") {
    return GROUPS.flatMap((group) =>
      entries
        .filter((entry) => entry.group === group)
        .slice(0, group === "Run" ? MOST_ROWS : MOST_OF_A_SIDE_GROUP),
    ).map((entry) => ({ entry, positions: [] }));
  }
  return entries
    .flatMap((entry) => {
      const match = matchEntry(query, entry);
      return match ? [{ entry, ...match }] : [];
    })
    .sort((a, b) => b.score - a.score)
    .slice(0, MOST_ROWS);
}

/** A row's label cut into stretches that did and didn't match. */
export function labelParts({ entry, positions }: Row): { text: string; marked: boolean }[] {
  const parts: { text: string; marked: boolean }[] = [];
  entry.label.split("").forEach((character, index) => {
    const marked = positions.includes(index);
    const last = parts.at(-1);
    if (last?.marked === marked) last.text += character;
    else parts.push({ text: character, marked });
  });
  return parts;
}
