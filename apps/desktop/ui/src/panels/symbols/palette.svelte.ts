import { clamp } from "@/kit/numbers";
import { readStoredList, storeJson } from "@/kit/storage";
import {
  mathSymbols,
  searchMathSymbols,
  symbolGroups,
  type MathSymbol,
} from "@/latex/symbols/symbols";

const RECENT_KEY = "symbols-recent";
const MAX_RECENT = 24;

const RECENT = "Recent";
const ALL = "All";

function recentSymbols(): MathSymbol[] {
  return [...new Set(readStoredList(RECENT_KEY))].flatMap(
    (command) => mathSymbols.find((symbol) => symbol.command === command) ?? [],
  );
}

/** Puts the symbol first among those that the next palette opens on. */
export function rememberSymbol({ command }: MathSymbol): void {
  const others = readStoredList(RECENT_KEY).filter((other) => other !== command);
  storeJson(RECENT_KEY, [command, ...others].slice(0, MAX_RECENT));
}

/** The state of an open symbols palette. */
export class SymbolPalette {
  readonly #recent = recentSymbols();
  readonly groups = [...(this.#recent.length > 0 ? [RECENT] : []), ALL, ...symbolGroups];

  query = $state("");
  group = $state(this.groups[0]);

  readonly searching = $derived(this.query.trim() !== "");
  readonly symbols = $derived.by(() => {
    if (this.searching) return searchMathSymbols(this.query);
    if (this.group === RECENT) return this.#recent;
    return mathSymbols.filter(({ group }) => this.group === ALL || group === this.group);
  });
  /** Assigning holds until the list changes, which starts at its first symbol again. */
  active = $derived(this.symbols.at(0));

  move(step: number): void {
    const index = this.active ? this.symbols.indexOf(this.active) : 0;
    this.active = this.symbols.at(clamp(index + step, 0, this.symbols.length - 1));
  }
}
