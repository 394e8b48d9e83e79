import { matchAt } from "./characters";
import { unbrace } from "./groups";
import type { Range } from "./ranges";

export interface ListPart extends Range {
  text: string;
}

/**
 * Cuts `text` at every `separator` (a string, or a sticky pattern) outside braces. The parts are
 * trimmed, empty ones are kept, and their ranges are shifted by `offset`.
 */
export function splitParts(text: string, separator: string | RegExp = ",", offset = 0): ListPart[] {
  const parts: ListPart[] = [];
  let start = 0;
  let depth = 0;
  const cut = (end: number) => {
    const rest = text.slice(start, end).trimStart();
    const from = offset + end - rest.length;
    const trimmed = rest.trimEnd();
    parts.push({ from, to: from + trimmed.length, text: trimmed });
  };
  for (let position = 0; position < text.length; position++) {
    const length = depth === 0 ? separatorLength(text, position, separator) : 0;
    if (length > 0) {
      cut(position);
      start = position + length;
      position = start - 1;
    } else if (text[position] === "\\") position++;
    else if (text[position] === "{") depth++;
    else if (text[position] === "}" && depth > 0) depth--;
  }
  cut(text.length);
  return parts;
}

function separatorLength(text: string, position: number, separator: string | RegExp): number {
  if (typeof separator !== "string") return matchAt(separator, text, position)?.[0].length ?? 0;
  return text.startsWith(separator, position) ? separator.length : 0;
}

/** The non-empty texts of `splitParts`. */
export function splitList(text: string, separator: string | RegExp = ","): string[] {
  return splitParts(text, separator)
    .map((part) => part.text)
    .filter(Boolean);
}

export interface KeyValue extends ListPart {
  key: string;
  /** As written, braces included; null for a key without `=`. */
  value: string | null;
}

/** The entries of a `key=value` list, with their ranges shifted by `offset`. */
export function readKeyValues(list: string, offset = 0): KeyValue[] {
  return splitParts(list, ",", offset)
    .filter((part) => part.text)
    .map(({ from, to, text }) => {
      const equals = text.indexOf("=");
      if (equals < 0) return { from, to, text, key: text, value: null };
      const key = text.slice(0, equals).trim();
      return { from, to, text, key, value: text.slice(equals + 1).trim() };
    });
}

/** The value that the last entry for `key` gives, without enclosing braces. */
export function valueOf(entries: readonly KeyValue[], key: string): string | null {
  const value = entries.findLast((entry) => entry.key === key)?.value ?? null;
  return value === null ? null : unbrace(value);
}
