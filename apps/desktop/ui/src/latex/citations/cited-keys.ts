import { splitList } from "../scan/lists";
import { blankInert } from "../scan/verbatim";

/** Any command with "cite" in its name, starred or not, with up to two optional arguments. */
const CITATION = /\\([a-zA-Z]*cite[a-zA-Z]*|nocite)\*?\s*(?:\[[^\]]*\]\s*){0,2}\{([^{}]*)\}/g;

/** The keys that the texts cite, comments left out. */
export function citedKeys(texts: Iterable<string>): Set<string> {
  const keys = new Set<string>();
  for (const text of texts) {
    for (const [, , list] of blankInert(text).matchAll(CITATION)) {
      for (const key of splitList(list)) if (key) keys.add(key);
    }
  }
  return keys;
}
