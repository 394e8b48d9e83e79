import type { SpellLanguage } from "@/latex/spelling/language";

/** What the page asks the spelling worker. */
export type ToSpeller =
  | { type: "init"; language: SpellLanguage; personal: string[] }
  | { type: "check"; id: number; words: string[] }
  | { type: "suggest"; id: number; word: string }
  | { type: "add"; word: string };

/** What the spelling worker answers. */
export type FromSpeller =
  | { type: "ready" }
  | { type: "failed"; message: string }
  | { type: "result"; id: number; words: string[] };
