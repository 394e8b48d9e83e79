import { scanFile } from "@/latex/outline/file-scan";
import { countWords } from "@/latex/readers/word-count";

/** The readers of one file's text that take long in a long file, and answer plain data. */
export const TEXT_READERS = { scan: scanFile, words: countWords };

export type TextReader = keyof typeof TEXT_READERS;

export interface TextRequest {
  id: number;
  reader: TextReader;
  text: string;
}

export type TextAnswer = { id: number; result: unknown } | { id: number; failure: string };
