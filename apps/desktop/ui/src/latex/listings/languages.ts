import { unbrace } from "../scan/groups";
import rows from "./languages.json";

export interface ListingLanguage {
  /** What the LaTeX source calls it; empty for plain text. */
  id: string;
  label: string;
  /** The name of the editor's language mode. */
  mode: string | null;
  aliases: string[];
  /** The `\lstdefinelanguage` for a language that the listings package doesn't know. */
  definition: string | null;
}

function definitionOf(id: string, keywords: string, options: string[]): string {
  const lines = [`morekeywords={${keywords.replaceAll(" ", ",")}}`, ...options];
  return `\\lstdefinelanguage{${id}}{\n${lines.map((line) => `  ${line},\n`).join("")}}`;
}

export const LISTING_LANGUAGES: readonly ListingLanguage[] = rows.map(
  ({ id, label = id, mode = label, aliases = [], keywords, options = [] }) => ({
    id,
    label,
    mode: id ? mode : null,
    aliases,
    definition: keywords ? definitionOf(id, keywords, options) : null,
  }),
);

function lookUp(identifier: string): ListingLanguage | undefined {
  const name = identifier.trim().toLowerCase();
  return LISTING_LANGUAGES.find(
    ({ id, aliases }) => id.toLowerCase() === name || aliases.includes(name),
  );
}

/** The language that a listing names, in any case, by an alias, or with a `[dialect]` before it. */
export function listingLanguage(identifier: string): ListingLanguage | null {
  const name = unbrace(identifier.trim());
  return lookUp(name) ?? lookUp(name.replace(/^\[[^\]]*\]/, "")) ?? null;
}

/** The name of the editor mode to look for; null for plain text. */
export function listingMode(identifier: string | null): string | null {
  const language = listingLanguage(identifier ?? "");
  return language ? language.mode : identifier;
}
