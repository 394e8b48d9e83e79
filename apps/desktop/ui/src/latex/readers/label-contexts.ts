import { composeAccents } from "../scan/accents";
import { collapseSpace } from "../scan/characters";
import { lineEnd, lineStart } from "../scan/lines";
import { plainText } from "../scan/plain-text";
import type { Range } from "../scan/ranges";
import { Scanner } from "../scan/scanner";
import { HEADING_LEVELS } from "../syntax/vocabulary";

const REACH = 700;
const LONGEST_TITLE = 64;
const LONGEST_FORMULA = 48;
const EQUATION = /^(equation|align|gather|multline|flalign|alignat)\*?$/;

/** For each label of a file, a few words on what it marks; empty when nothing tells. */
export function labelContexts(text: string): Map<string, string> {
  const scanner = new Scanner(text);
  const contexts = new Map<string, string>();
  for (const { from, args } of scanner.commands("label", "m")) {
    const name = args[0].code.trim();
    if (name && !contexts.has(name)) contexts.set(name, contextAt(scanner, from));
  }
  return contexts;
}

function contextAt(scanner: Scanner, position: number): string {
  const { code } = scanner;
  const line = { from: lineStart(code, position), to: lineEnd(code, position) };
  const around = environmentAround(code, position);
  const titled =
    scanner.first(HEADING_LEVELS.keys(), "om", line) ??
    (around && scanner.first("caption", "om", around));
  if (titled) return shorten(plainText(composeAccents(titled.args[0].code)), LONGEST_TITLE);
  if (!around || !EQUATION.test(around.name)) return "";
  const formula = code.slice(around.from, around.to).replace(/\\label\s*\{[^}]*\}/g, "");
  return shorten(collapseSpace(formula), LONGEST_FORMULA);
}

/** The body of the innermost environment that is open at `position`, as far as it is in reach. */
function environmentAround(code: string, position: number): (Range & { name: string }) | null {
  const start = Math.max(0, position - REACH);
  const open: { name: string; from: number }[] = [];
  for (const tag of code.slice(start, position).matchAll(/\\(begin|end)\{([^}]*)\}/g)) {
    if (tag[1] === "begin") open.push({ name: tag[2], from: start + tag.index + tag[0].length });
    else open.pop();
  }
  const innermost = open.at(-1);
  if (!innermost || innermost.name === "document") return null;
  const ahead = code.slice(position, position + REACH);
  const end = ahead.indexOf(`\\end{${innermost.name}}`);
  return { ...innermost, to: position + (end < 0 ? ahead.length : end) };
}

function shorten(text: string, longest: number): string {
  return text.length > longest ? `${text.slice(0, longest - 3)}...` : text;
}
