import stopWords from "./stop-words.json";

export const ENGLISH = new Set(stopWords.english);
export const GERMAN = new Set(stopWords.german);
const STOP = new Set([...stopWords.english, ...stopWords.german, ...stopWords.generic]);

/** A word as written, and the key under which its forms count as one. */
export interface Word {
  key: string;
  written: string;
}

const PHRASE_BREAKS = /[.,;:!?()[\]{}"“”„«»|/\\\n\r\t]/u;
const WORD = /\p{L}[\p{L}\p{N}]*(?:[-'’][\p{L}\p{N}]+)*/gu;

/** The words of `text` in runs: a stop word, a too short or long word or a phrase break ends a run. */
export function wordRuns(text: string): Word[][] {
  const runs: Word[][] = [];
  for (const phrase of text.normalize("NFC").split(PHRASE_BREAKS)) {
    let run: Word[] = [];
    for (const [match] of phrase.matchAll(WORD)) {
      const written = match.replace(/['’]s$/u, "");
      const lower = written.toLocaleLowerCase("en");
      if (lower.length < 3 || lower.length > 40 || STOP.has(lower)) {
        if (run.length) runs.push(run);
        run = [];
        continue;
      }
      run.push({ key: wordKey(lower), written });
    }
    if (run.length) runs.push(run);
  }
  return runs;
}

/** Plural and singular of a plain English word share a key: "studies" and "study". */
export function wordKey(word: string): string {
  if (!/^[a-z-]+$/.test(word)) return word;
  if (word.length > 4 && word.endsWith("ies")) return `${word.slice(0, -3)}y`;
  if (word.length > 4 && /(ss|sh|ch|x|z)es$/.test(word)) return word.slice(0, -2);
  if (word.length > 3 && word.endsWith("s") && !/(ss|us|is|ys)$/.test(word)) {
    return word.slice(0, -1);
  }
  return word;
}

/** Whether more of the words are German function words than English ones. */
export function looksGerman(text: string): boolean {
  let german = 0;
  let english = 0;
  for (const [word] of text.normalize("NFC").matchAll(WORD)) {
    if (GERMAN.has(word.toLocaleLowerCase("de"))) german++;
    if (ENGLISH.has(word.toLocaleLowerCase("en"))) english++;
  }
  return german > english;
}

/** A topic as it is compared: trimmed, blanks collapsed, lowered. */
export const foldTopic = (topic: string) => topic.trim().replace(/\s+/g, " ").toLocaleLowerCase();
