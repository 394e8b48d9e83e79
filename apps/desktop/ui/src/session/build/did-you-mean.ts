import { findDefinitions } from "@/latex/scan/definitions";
import { findCommands } from "@/latex/scan/scanner";
import { typingDistance } from "@/latex/typing-distance";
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
    if (name === typed) continue;
    const distance = typingDistance(typed, name, allowed);
    if (distance > allowed) continue;
    const winsTie = name[0] === typed[0] && best?.name[0] !== typed[0];
    if (!best || distance < best.distance || (distance === best.distance && winsTie)) {
      best = { name, distance };
    }
  }
  return best?.name ?? null;
}
