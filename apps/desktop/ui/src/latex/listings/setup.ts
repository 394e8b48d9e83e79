import type { PreambleNeeds } from "../edit-result";
import { listingLanguage } from "./languages";
import setup from "./setup.tex?raw";

/** What a listing in the language `identifier` needs in order to build and look like the editor's. */
export function listingNeeds(identifier: string): PreambleNeeds {
  const language = listingLanguage(identifier);
  const definition = language?.definition
    ? [{ text: language.definition, present: `\\lstdefinelanguage{${language.id}}` }]
    : [];
  return {
    packages: ["listings", "xcolor"],
    setup: [{ text: setup.trimEnd(), present: "\\lstset" }, ...definition],
  };
}
