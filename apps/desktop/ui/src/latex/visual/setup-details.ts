/** What a setup command such as `\hypersetup{…}` or `\markboth{…}{…}` is shown with. */
import { collapseSpace } from "../scan/characters";
import { expandMacros, type Macros } from "../scan/expansion";

/** The arguments that a setup command shows, by their place; every one for the others. */
const SHOWN: Record<string, readonly number[]> = {
  markboth: [0, 1],
  markright: [0],
  addcontentsline: [2],
};

/** One argument as a short plain text: macros expanded, dashes and spaces as printed. */
export function plainArgument(argument: string, macros: Macros | null): string {
  const text = expandMacros(argument, macros)
    .replace(/-{2,3}/g, "–")
    .replace(/~|\\[ ,;]/g, " ")
    .replace(/\\p?pno(?![a-zA-Z])/g, "")
    .replace(/\\[a-zA-Z@]+\*?|[{}]/g, "")
    .replace(/\\([^a-zA-Z])/g, "$1");
  return collapseSpace(text);
}

/** The distinct, non-empty shown arguments of the command, joined by a blank. */
export function setupDetail(name: string, args: readonly string[], macros: Macros | null): string {
  const places = SHOWN[name] ?? args.map((_, index) => index);
  const texts = places.map((place) => plainArgument(args[place] ?? "", macros)).filter(Boolean);
  return [...new Set(texts)].join(" ");
}
