/** What the preamble editor offers while typing: classes, class options and packages. */
import type { PackageCatalog } from "@/bridge/toolchain";
import { isPackageName } from "@/latex/preamble/checks";
import type { Preamble } from "@/latex/preamble/model";
import data from "./suggestions.json";

export interface Suggestion {
  value: string;
  detail: string;
  note?: string;
}

export interface PackageChoice {
  name: string;
  description: string;
  bundle: string;
  installed: boolean;
}

export interface Catalogue {
  source: "builtin" | "texLive";
  choices: PackageChoice[];
  byName: Map<string, PackageChoice>;
}

const MOST_PACKAGES = 40;

function matching(list: readonly Suggestion[], query: string, present: readonly string[]) {
  const wanted = query.trim().toLowerCase();
  return list.filter(
    ({ value }) => value.toLowerCase().includes(wanted) && !present.includes(value),
  );
}

export function classSuggestions(query: string, current: string | null): Suggestion[] {
  return matching(data.classes, query, current ? [current] : []);
}

export function classOptionSuggestions(
  className: string | null,
  query: string,
  present: readonly string[],
): Suggestion[] {
  const komaFirst = className?.startsWith("scr") ? data.komaOptions : [];
  return matching([...komaFirst, ...data.classOptions], query, present);
}

/** One choice per loadable name; an installed package wins, then one named like the file. */
export function catalogueOf({ source, packages }: PackageCatalog): Catalogue {
  const byName = new Map<string, PackageChoice>();
  for (const info of packages) {
    for (const name of info.files) {
      const choice = {
        name,
        description: info.description,
        bundle: info.name,
        installed: info.installed,
      };
      const known = byName.get(name);
      const better =
        !known ||
        (choice.installed && !known.installed) ||
        (choice.installed === known.installed && info.name === name && known.bundle !== name);
      if (better) byName.set(name, choice);
    }
  }
  return { source, choices: [...byName.values()], byName };
}

function rank(choice: PackageChoice, query: string): number | null {
  const name = choice.name.toLowerCase();
  if (name === query) return 0;
  if (name.startsWith(query)) return 1;
  if (name.includes(query)) return 2;
  if (choice.bundle.toLowerCase().includes(query)) return 3;
  if (choice.description.toLowerCase().includes(query)) return 4;
  return null;
}

function asSuggestion(choice: PackageChoice, catalogue: Catalogue): Suggestion {
  const from = choice.bundle !== choice.name ? ` (part of ${choice.bundle})` : "";
  const missing = catalogue.source === "texLive" && !choice.installed;
  return {
    value: choice.name,
    detail: choice.description + from,
    ...(missing ? { note: "Not installed" } : {}),
  };
}

/** The packages to offer for `query`, none that the preamble loads already. */
export function packageSuggestions(
  catalogue: Catalogue | null,
  query: string,
  loaded: ReadonlySet<string>,
): Suggestion[] {
  const wanted = query.trim().toLowerCase();
  const offered: Suggestion[] = [];
  if (catalogue) {
    if (wanted === "") {
      for (const name of data.popularPackages) {
        const choice = catalogue.byName.get(name);
        if (choice && !loaded.has(name)) offered.push(asSuggestion(choice, catalogue));
      }
      return offered;
    }
    const ranked = catalogue.choices
      .filter((choice) => !loaded.has(choice.name))
      .map((choice) => ({ choice, rank: rank(choice, wanted) }))
      .filter((entry): entry is { choice: PackageChoice; rank: number } => entry.rank !== null)
      .sort(
        (a, b) =>
          a.rank - b.rank ||
          Number(b.choice.installed) - Number(a.choice.installed) ||
          Number(b.choice.name === b.choice.bundle) - Number(a.choice.name === a.choice.bundle) ||
          a.choice.name.length - b.choice.name.length ||
          a.choice.name.localeCompare(b.choice.name),
      );
    offered.push(
      ...ranked.slice(0, MOST_PACKAGES).map(({ choice }) => asSuggestion(choice, catalogue)),
    );
  }
  const typed = query.trim();
  if (isPackageName(typed) && !loaded.has(typed) && !offered.some(({ value }) => value === typed)) {
    offered.push({ value: typed, detail: "Not in the package list" });
  }
  return offered;
}

/** Whether the catalogue says the package can't be loaded here. */
export function isMissing(catalogue: Catalogue | null, name: string): boolean {
  return catalogue?.source === "texLive" && catalogue.byName.get(name)?.installed !== true;
}

/** The options of a package as its chip shows them. */
export function shownOptions(options: string): string {
  return options
    .split(",")
    .map((option) => option.trim())
    .filter(Boolean)
    .join(", ");
}

function namesList(names: readonly string[]): string {
  if (names.length <= 1) return names.join("");
  return `${names.slice(0, -1).join(", ")} and ${names.at(-1)}`;
}

/** The hint under the options field of a package. */
export function optionsHint(model: Preamble, index: number, valid: boolean): string {
  if (!valid) return "Close every bracket and brace before saving.";
  const entry = model.packages[index];
  const others = model.packages
    .filter((other) => other.command === entry.command && other !== entry)
    .map((other) => other.name);
  if (others.length > 0) {
    return `Loaded on one line with ${namesList(others)}. Changing the options gives ${entry.name} a line of its own.`;
  }
  return "Separate options with commas, for example authoryear, round.";
}

/** "article · Tides layout · 3 packages · 1 macro". */
export function summary(model: Preamble, preset: string | null): string {
  const own = (list: readonly { managed: boolean }[]) => list.filter((entry) => !entry.managed);
  const count = (n: number, word: string) => `${n} ${word}${n === 1 ? "" : "s"}`;
  const macros = own(model.macros).length;
  return [
    model.documentClass?.name,
    preset && `${preset} layout`,
    count(model.packages.length, "package"),
    macros > 0 && count(macros, "macro"),
  ]
    .filter(Boolean)
    .join(" · ");
}
