import { type CounterStyle, formatCounter } from "../scan/counters";
import { BoundedCache } from "../scan/bounded-cache";
import { readKeyValues, valueOf } from "../scan/lists";
import { plainText } from "../scan/plain-text";

const BULLETS = ["•", "–", "∗", "·"];
const NUMBER_LABELS = ["\\arabic*.", "(\\alph*)", "\\roman*.", "\\Alph*."];

const COUNTER = /\\(arabic|[aA]lph|[rR]oman)\*/g;

/** Lists repeat their labels and numbers, so each pair is printed once. */
const printed = new BoundedCache<string, string>(1000);

/** What an `enumitem` label prints for the item with this number. */
function printLabel(label: string, number: number): string {
  return printed.remember(`${number} ${label}`, () => printAnew(label, number));
}

function printAnew(label: string, number: number): string {
  // The braces keep a counter's letters from running into a command before them.
  const latex = label
    .replace(COUNTER, (_, style: CounterStyle) => `{${formatCounter(number, style)}}`)
    .replace(/\\(?:text)?bullet(?![a-zA-Z])/g, "•")
    .replace(/\\textendash(?![a-zA-Z])/g, "–")
    .replaceAll("$", "");
  const text = plainText(latex);
  return /^---?$/.test(text) ? "–" : text;
}

/** The marker of each item of a list, by its number. `level` counts the enclosing lists of its kind. */
export function listMarkers(name: string, level: number, options = ""): (number: number) => string {
  const label = valueOf(readKeyValues(options), "label");
  if (label !== null) return (number) => printLabel(label, number);
  if (name === "enumerate") {
    return (number) => printLabel(NUMBER_LABELS[level % NUMBER_LABELS.length], number);
  }
  const bullet = name === "itemize" ? BULLETS[Math.min(level, BULLETS.length - 1)] : "";
  return () => bullet;
}
