import { findDefinitions } from "@/latex/scan/definitions";
import { findCommands } from "@/latex/scan/scanner";
import commonCommands from "./common-commands.json";

const SHORT_NAME = 4;

/** The commands that a text defines, without their backslashes. */
export function definedNames(text: string): string[] {
  const classic = findDefinitions(text, { nested: true })
    .filter(({ kind }) => kind !== "environment")
    .map(({ name }) => name);
  const modern = findCommands(text, "NewDocumentCommand", "t").map(({ args }) =>
    args[0].code.trim().slice(1),
  );
  return [...classic, ...modern];
}

/** The author's own or common command that `typed` most likely misspells; all without backslash. */
export function closestName(typed: string, ownNames: readonly string[]): string | null {
  const allowed = typed.length <= SHORT_NAME ? 1 : 2;
  let best: { name: string; distance: number } | null = null;
  for (const name of new Set([...ownNames, ...commonCommands])) {
    if (name === typed || Math.abs(name.length - typed.length) > allowed) continue;
    const distance = typingDistance(typed, name);
    if (distance > allowed) continue;
    const winsTie = name[0] === typed[0] && best?.name[0] !== typed[0];
    if (!best || distance < best.distance || (distance === best.distance && winsTie)) {
      best = { name, distance };
    }
  }
  return best?.name ?? null;
}

/** Optimal string alignment: insertions, deletions, substitutions and swaps of neighbours. */
function typingDistance(a: string, b: string): number {
  const rows = [Array.from({ length: b.length + 1 }, (_, j) => j)];
  for (let i = 1; i <= a.length; i++) {
    const above = rows[i - 1];
    const row = [i];
    for (let j = 1; j <= b.length; j++) {
      const substitution = above[j - 1] + (a[i - 1] === b[j - 1] ? 0 : 1);
      const swapped = i > 1 && j > 1 && a[i - 1] === b[j - 2] && a[i - 2] === b[j - 1];
      const swap = swapped ? rows[i - 2][j - 2] + 1 : Infinity;
      row.push(Math.min(above[j] + 1, row[j - 1] + 1, substitution, swap));
    }
    rows.push(row);
  }
  return rows[a.length][b.length];
}
