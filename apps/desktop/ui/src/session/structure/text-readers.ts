import { scanFile } from "@/latex/outline/file-scan";
import { countWords } from "@/latex/readers/word-count";
import { readSource } from "./definition-source";

/** The readers of one file's text that take long in a long file, and answer plain data. */
export const TEXT_READERS = {
  scan: (text: string) => scanFile(text),
  words: (text: string) => countWords(text),
  definitions: readSource,
};

export type TextReader = keyof typeof TEXT_READERS;

export interface TextRequest {
  id: number;
  reader: TextReader;
  text: string;
  path: string;
  /** The main file, which the paths that a text names are read from. */
  root: string | null;
}

export type TextAnswer = { id: number; result: unknown } | { id: number; failure: string };
