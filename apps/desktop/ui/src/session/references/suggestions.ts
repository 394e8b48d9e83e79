/** What to offer while the argument of `\cite` or `\ref` is being typed. */
import type { BibEntry } from "@/latex/bibtex/entries";
import { familyName } from "@/latex/bibtex/names";
import { labelContexts } from "@/latex/readers/label-contexts";
import { cachedPerFile } from "../per-file-cache";
import type { Session } from "../session.svelte";
import labelKinds from "./label-kinds.json";

const MOST_SUGGESTIONS = 40;
const LABEL_KINDS = new Map(Object.entries(labelKinds));

export interface Suggestion {
  key: string;
  title: string;
  detail: string;
}

export interface ReferenceSuggestions {
  /** The entries that hold every word of `query`, in the bibliography's order. */
  citations(query: string): Suggestion[];
  /** The labels whose name or context holds `query`, by name. */
  labels(query: string): Suggestion[];
}

export function referenceSuggestions(session: Session): ReferenceSuggestions {
  const { project, buffers, references } = session;
  const contextsOf = cachedPerFile(labelContexts);
  return {
    citations(query) {
      const words = query.toLowerCase().split(/\s+/);
      return [...references.bibliography.values()]
        .filter((entry) => matchesAll(entry, words))
        .slice(0, MOST_SUGGESTIONS)
        .map(citationSuggestion);
    },

    labels(query) {
      const built = [...references.labels.keys()].map((key) => [key, ""] as const);
      const written = buffers.all
        .filter(({ path }) => project.kindOf(path) === "tex")
        .flatMap(({ path, current }) => [...contextsOf(current, path)]);
      // Reversed, so that the first definition of a label is the one that stays.
      const contexts = new Map([...built, ...written.reverse()]);
      const wanted = query.toLowerCase();
      return [...contexts]
        .filter((texts) => texts.some((text) => text.toLowerCase().includes(wanted)))
        .sort(([a], [b]) => (a < b ? -1 : 1))
        .slice(0, MOST_SUGGESTIONS)
        .map(([key, context]) => labelSuggestion(key, context, references.labels.get(key)));
    },
  };
}

function matchesAll({ key, title, authors, year }: BibEntry, words: string[]): boolean {
  const text = [key, title, ...authors, year].join(" ").toLowerCase();
  return words.every((word) => text.includes(word));
}

function citationSuggestion({ key, title, authors, year }: BibEntry): Suggestion {
  const names = authors.map(familyName);
  const who = names.length > 2 ? `${names[0]} et al.` : names.join(" and ");
  return { key, title: title || key, detail: `${who} ${year}`.trim() };
}

function labelSuggestion(key: string, context: string, number: string | undefined): Suggestion {
  const kind = LABEL_KINDS.get(/^([a-z]+)[:_-]/.exec(key.toLowerCase())?.[1] ?? "");
  if (number) return { key, title: `${kind ?? "Number"} ${number}`, detail: context };
  const title = kind ? `${kind}, not numbered yet` : key;
  return { key, title, detail: context || "Build to number it" };
}
