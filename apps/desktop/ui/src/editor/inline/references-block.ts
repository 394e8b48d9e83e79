/** The list of the cited works, drawn in place of the commands that print it. */
import type { EditorState } from "@codemirror/state";
import type { EditorView, WidgetType } from "@codemirror/view";
import { element, onPress, withAttributes } from "@/kit/element";
import { referenceList, type ReferenceList } from "@/latex/citations/reference-list";
import { readKeyValues, valueOf } from "@/latex/scan/lists";
import { findCommand } from "@/latex/scan/scanner";
import { editorHost, fileSetup, projectData, type ProjectData } from "../context";
import { widget } from "./widget";

const MOST_ENTRIES = 400;
const FRAME_HEIGHT = 80;
const ENTRY_HEIGHT = 42;

/** The title that `\printbibliography[title=…]` gives the list. */
export function printedBibliographyTitle(text: string): string | null {
  const options = findCommand(text, "printbibliography", "o")?.options[0];
  return options ? valueOf(readKeyValues(options.code), "title") : null;
}

const lists = new WeakMap<ProjectData, { list: ReferenceList; signature: string }>();

function listOf(state: EditorState) {
  const data = state.facet(projectData);
  let known = lists.get(data);
  if (!known) {
    const { citing, bibliography, bibFiles, citationMarks: marks } = data;
    const path = state.facet(fileSetup).root ?? "";
    const root = state.facet(editorHost)?.session.sources.text(path) ?? "";
    const list = referenceList({ ...citing, root, bibliography, bibFiles, marks });
    lists.set(data, (known = { list, signature: JSON.stringify(list) }));
  }
  return known;
}

function entriesElement({ entries, style }: ReferenceList): HTMLElement {
  if (entries.length === 0) {
    const text = "Nothing cited yet. Cite a source and it shows up here.";
    return element("div", "cm-references-empty", text);
  }
  const marked = style !== "authoryear";
  const rows = entries.slice(0, MOST_ENTRIES).map(({ key, marker, parts }) => {
    const runs = parts.map(({ text, italic }) => (italic ? element("i", "", text) : text));
    const row = element(
      "li",
      "cm-references-entry",
      element("span", "cm-references-text", ...runs),
    );
    if (marked) row.prepend(element("span", "cm-references-marker", marker));
    return withAttributes(row, { "data-key": key });
  });
  return element("ol", `cm-references-list${marked ? "" : " cm-references-authoryear"}`, ...rows);
}

function sourceText({ files, style, styleName }: ReferenceList): string {
  const name = styleName || (style === "authoryear" ? "author and year" : "numbered");
  return `From ${files.length > 0 ? files.join(", ") : "no .bib file yet"}, ${name} style`;
}

function sourceElement(list: ReferenceList | null, manage?: () => void) {
  const text = list ? sourceText(list) : "No .bib file yet";
  const source = element("div", "cm-references-source", text);
  if (!manage) return source;
  const button = element("button", "cm-references-link", "Manage");
  button.title = "Open the bibliography";
  button.addEventListener("mousedown", (event) => event.stopPropagation());
  button.addEventListener("click", manage);
  source.append(element("span", "cm-references-dot", "·"), button);
  return source;
}

export interface ReferencesOptions {
  title?: string | null;
  selected: boolean;
  /** An inline style, such as the indentation of the block around it. */
  style?: string;
  /** Selects the source of the list, which starts at `position`. */
  press(view: EditorView, position: number): void;
}

export function referencesWidget(state: EditorState, options: ReferencesOptions): WidgetType {
  const { list, signature } = listOf(state);
  const { selected, style, press } = options;
  const title = options.title ?? "References";
  const draw = (view: EditorView) => {
    const block = element(
      "div",
      `cm-block-widget cm-references${selected ? " cm-block-selected" : ""}`,
      element("div", "cm-references-title", title),
      entriesElement(list),
      sourceElement(list, view.state.facet(editorHost)?.shell.manageBibliography),
    );
    onPress(block, () => {
      press(view, view.posAtDOM(block));
      view.focus();
    });
    return withAttributes(block, { style });
  };
  const rows = Math.min(list.entries.length, MOST_ENTRIES);
  return widget(["references", signature, title, selected, style], draw, {
    estimatedHeight: FRAME_HEIGHT + ENTRY_HEIGHT * rows,
  });
}
