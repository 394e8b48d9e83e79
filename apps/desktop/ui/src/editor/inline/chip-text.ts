/** What citations, references and acronyms print, as far as the project knows it. */
import type { EditorState, Text } from "@codemirror/state";
import { citationForm, formatCitation } from "@/latex/citations/in-text";
import { citationLabels } from "@/latex/citations/labels";
import { noteNumbers, type NoteCounting } from "@/latex/citations/note-numbers";
import { acronymText } from "@/latex/visual/acronyms";
import { plainArgument } from "@/latex/visual/setup-details";
import type { NodeOf } from "@/latex/visual/items";
import { fileSetup, projectData, type ProjectData } from "../context";
import { documentText } from "../source/syntax";

export interface ChipText {
  text: string;
  title: string;
  /** Whether every key or label is known. */
  resolved: boolean;
}

const labelsByProject = new WeakMap<ProjectData, Map<string, string>>();
const notesByDocument = new WeakMap<
  Text,
  { counting: NoteCounting; numbers: (position: number) => number }
>();

/** The number or letters by which `key` is cited; null in a style without such marks. */
export function citationMark(state: EditorState, key: string): string | null {
  const data = state.facet(projectData);
  const { citing, bibliography, citationMarks } = data;
  const labels =
    labelsByProject.get(data) ??
    citationLabels(citing.family, citing.keys, bibliography, citationMarks);
  labelsByProject.set(data, labels);
  return labels.get(key) ?? citationMarks.get(key)?.number ?? null;
}

/** Counted once per version of the document and of the project's count, not per citation. */
function noteNumberAt(state: EditorState, position: number): number {
  const counting = state.facet(projectData).citing.notes;
  let known = notesByDocument.get(state.doc);
  if (known?.counting !== counting) {
    const { path, root } = state.facet(fileSetup);
    const place = { path, root: root ?? path, counting };
    known = { counting, numbers: noteNumbers(documentText(state), place) };
    notesByDocument.set(state.doc, known);
  }
  return known.numbers(position);
}

/** `from` is where the citation stands, which numbers it in a notes style. */
export function citationText(
  state: EditorState,
  { keys, command, prenote, postnote }: Omit<NodeOf<"cite">, "kind">,
  from = 0,
): ChipText {
  const { citing, bibliography, citationMarks } = state.facet(projectData);
  const items = keys.map((key) => {
    const mark = citationMarks.get(key);
    // A hand-written reference list has no entries, but natbib reports its authors and years.
    const built = mark?.authors
      ? { key, title: "", authors: [`{${mark.authors}}`], year: mark.year ?? "" }
      : null;
    return { key, entry: bibliography.get(key) ?? built, label: citationMark(state, key) };
  });
  const text = formatCitation(items, citing.family, {
    form: citationForm(command, citing.family.kind, citing.commands, !!(prenote || postnote)),
    note: citing.family.kind === "notes" ? noteNumberAt(state, from) : undefined,
    // A note reads as printed: "p.~3" as "p. 3".
    prenote: prenote ? plainArgument(prenote, null) : undefined,
    postnote: postnote ? plainArgument(postnote, null) : undefined,
    german: citing.german,
  });
  const resolved = keys.every((key) => bibliography.has(key) || citationMarks.has(key));
  return { text, title: keys.join(", "), resolved };
}

export function referenceText(
  state: EditorState,
  { command, labels }: Omit<NodeOf<"ref">, "kind">,
): ChipText {
  if (command === "pageref")
    return { text: "?", title: "The page number appears in the PDF", resolved: true };
  const numbers = state.facet(projectData).labels;
  const title = labels.join(", ");
  const printed = labels.map((label) => numbers.get(label) ?? "??").join(", ");
  const text = command === "nameref" ? title : command === "eqref" ? `(${printed})` : printed;
  return { text, title, resolved: labels.every((label) => numbers.has(label)) };
}

export function acronymOf(state: EditorState, { key, use, first, local }: NodeOf<"acronym">) {
  const definition = state.facet(projectData).acronyms.get(key) ?? local;
  return { definition, text: definition ? acronymText(definition, use, first) : key };
}
