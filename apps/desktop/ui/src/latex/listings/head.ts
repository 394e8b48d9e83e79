import { lineEnd } from "../scan/lines";
import { readKeyValues, valueOf, type KeyValue } from "../scan/lists";
import type { Range } from "../scan/ranges";
import { Scanner } from "../scan/scanner";

export interface ListingHead {
  env: "lstlisting" | "minted";
  /** The range includes the brackets; the text is what stands between them. */
  options: (Range & { text: string }) | null;
  entries: KeyValue[];
  language: string | null;
  caption: string | null;
  label: string | null;
  /** Whether lines are numbered. */
  numbers: boolean;
  headEnd: number;
}

function numbersLines(env: ListingHead["env"], entries: KeyValue[]): boolean {
  const [key, off] = env === "minted" ? ["linenos", "false"] : ["numbers", "none"];
  return entries.some((entry) => entry.key === key) && valueOf(entries, key) !== off;
}

/** Reads the first line of a listing. `offset` is where `text` starts in its document. */
export function listingHead(text: string, offset = 0): ListingHead | null {
  const begin = /^\\begin\{(lstlisting|minted)\}/.exec(text);
  if (!begin) return null;
  const env = begin[1] as ListingHead["env"];
  const line = new Scanner(text.slice(0, lineEnd(text, 0)), { gap: "blanks" });
  const head = line.arguments(begin[0].length, env === "minted" ? "om" : "o");
  if (!head) return null;
  const [option] = head.options;
  const entries = option ? readKeyValues(option.text, offset + option.contentFrom) : [];
  return {
    env,
    options: option && { from: offset + option.from, to: offset + option.to, text: option.text },
    entries,
    language: env === "minted" ? head.args[0].text.trim() : valueOf(entries, "language"),
    caption: valueOf(entries, "caption"),
    label: valueOf(entries, "label"),
    numbers: numbersLines(env, entries),
    headEnd: offset + head.to,
  };
}

/** The key=value list with `key` set to `value`, or without it when `value` is null. */
export function setListingOption(list: string, key: string, value: string | null): string {
  const entries = readKeyValues(list);
  const others = entries.filter((entry) => entry.key !== key).map((entry) => entry.text);
  if (value === null) return others.join(", ");
  const place = entries.findIndex((entry) => entry.key === key);
  const written = /[,=\s[\]{}]/.test(value) ? `{${value}}` : value;
  return others.toSpliced(place < 0 ? others.length : place, 0, `${key}=${written}`).join(", ");
}
