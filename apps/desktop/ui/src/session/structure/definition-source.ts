import { mathMacros, readDefinitions } from "@/latex/readers/definitions";
import { acronymDefinitions } from "@/latex/visual/acronyms";
import { includesOf } from "./include-graph";

/** Longer files are generated data, not places where someone defines macros. */
const LONGEST_SOURCE = 524_288;

/** What one file defines and reads in, with a signature that changes when any of it does. */
export function readSource(fullText: string, path: string, root: string | null) {
  const text = fullText.length > LONGEST_SOURCE ? "" : fullText;
  const source = {
    definitions: readDefinitions({ path, text }),
    macros: mathMacros(text),
    acronyms: [...acronymDefinitions(text, path)],
    includes: includesOf(text, root),
  };
  return { ...source, signature: JSON.stringify(source) };
}

export type Source = ReturnType<typeof readSource>;
