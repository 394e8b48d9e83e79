import { Key } from "webdriverio";

const NAMED_KEYS: Record<string, string> = { ...Key, Ctrl: Key.Control };

/** The driver's keys for a chord such as "Ctrl+Shift+P", "Enter" or "Alt+ArrowUp". */
export function chordKeys(chord: string): string[] {
  return chord.split("+").map((name) => {
    if (name.length === 1) return name.toLowerCase();
    if (name in NAMED_KEYS) return NAMED_KEYS[name];
    throw new Error(`The chord ${chord} has an unknown key`);
  });
}

/** The driver's keys for typing `text`. */
export function textKeys(text: string): string[] {
  return [...text.replaceAll("\n", Key.Enter).replaceAll("\t", Key.Tab)];
}
