/** What names mean where a widget stands, for the LaTeX that it draws. */
import type { EditorState } from "@codemirror/state";
import { BoundedCache } from "@/latex/scan/bounded-cache";
import { meaningsAt, type Definitions, type Meanings } from "@/latex/readers/definitions";
import { fileSetup, projectData } from "../context";
import { documentText } from "../source/syntax";

const known = new WeakMap<Definitions, BoundedCache<string, Meanings>>();

/** What tells `meanings` apart from the project's `index`: the macros it changes, and the aliases. */
function signatureOf({ definitions, aliases }: Meanings, index: Definitions): string {
  const changed = [...(definitions ?? [])].flatMap(([name, macro]) =>
    index.get(name) === macro
      ? []
      : [[name, macro.body, macro.arity, macro.optional ?? null, macro.delimiters ?? null]],
  );
  return JSON.stringify([changed, [...(aliases ?? [])]]);
}

/**
 * What names mean at `position` of the document: null where the project's meanings hold as
 * they are, else the definitions and `\let`s made before it in the groups around it too. Places
 * where the same holds get the same object, so that a widget compares it as it is.
 */
export function meaningsOfPlace(state: EditorState, position: number): Meanings | null {
  const project = state.facet(projectData);
  const index = project.definitions;
  const path = state.facet(fileSetup).path;
  const meanings = meaningsAt(documentText(state), position, project, path);
  if (meanings.definitions === index && meanings.aliases === project.aliases) return null;
  let byIndex = known.get(index);
  if (!byIndex) known.set(index, (byIndex = new BoundedCache(40)));
  return byIndex.remember(signatureOf(meanings, index), () => meanings);
}
