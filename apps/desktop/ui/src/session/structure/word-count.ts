import { resolveInclude } from "@/latex/outline/include-target";
import { totalWords, type WordCount } from "@/latex/readers/word-count";

export type WordParts = Omit<WordCount, "includes">;

/** The words of the main file and of all it includes. */
export interface DocumentWords {
  total: number;
  parts: WordParts;
  /** In reading order. */
  files: { path: string; words: number }[];
}

/** `count` answers null for a file that cannot be read. */
export function countDocument(
  root: string,
  count: (path: string) => WordCount | null,
): DocumentWords {
  const counted = new Map<string, WordCount>();
  const visit = (path: string | null) => {
    const words = path === null || counted.has(path) ? null : count(path);
    if (path === null || !words) return;
    counted.set(path, words);
    for (const target of words.includes) visit(resolveInclude(target, root));
  };
  visit(root);

  const parts = { text: 0, headings: 0, captions: 0, inlineMath: 0, displayMath: 0 };
  for (const words of counted.values()) {
    for (const part of Object.keys(parts) as (keyof WordParts)[]) parts[part] += words[part];
  }
  const files = [...counted].map(([path, words]) => ({ path, words: totalWords(words) }));
  return { total: parts.text + parts.headings + parts.captions, parts, files };
}
