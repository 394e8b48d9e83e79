/** Tables drawn as grids: a bare tabular, and every tabular that starts a line in a table float. */
import { isolateHistory, redo, undo } from "@codemirror/commands";
import { WidgetType, type EditorView } from "@codemirror/view";
import { drawMath } from "@/kit/math/draw-math";
import type { Block } from "@/latex/blocks/block";
import { BoundedCache } from "@/latex/scan/bounded-cache";
import { lineEnd } from "@/latex/scan/lines";
import type { Range } from "@/latex/scan/ranges";
import { lineChanges } from "@/latex/tables/line-changes";
import type { Definitions, Meanings } from "@/latex/readers/definitions";
import { cellMeanings, type MacroLookup } from "@/latex/tables/pieces";
import {
  neededPackages,
  readTable,
  TABLE_ENVIRONMENTS,
  writeTable,
  type Table,
} from "@/latex/tables/table";
import type { ProjectDefinitions } from "@/session/structure/definitions";
import { editorHost, projectData } from "../../context";
import { dispatchWithNeeds } from "../../preamble-needs";
import { documentText } from "../../source/syntax";
import { bindCell } from "../../tables/cell-binding";
import { mountGrid, type GridHandle, type TableBlock, type Target } from "../../tables/grid";
import type { Drawing, Painter } from "../drawing";
import { renderingOf } from "../field";
import { meaningsOfPlace } from "../place-meanings";
import { blockFor, showSource } from "../runtime";
import { drawFrame } from "./captioned";
import "../../tables/grid.css";

const tables = new BoundedCache<string, Table | null>(200);

/** The table model's reading of `text`, shared by all grids that show the same text. */
export function tableOf(text: string): Table | null {
  return tables.remember(text, () => readTable(text));
}

/** The lines `[from, to]` that a table placed in the document spans. */
export interface GridPlacement extends Range {
  table: Table;
  centered: boolean;
}

const OPENING = new RegExp(
  String.raw`^[ \t]*\\begin\{(${TABLE_ENVIRONMENTS.map((name) => name.replace("*", "\\*")).join("|")})\}`,
  "gm",
);

/** Where the `\end{name}` that closes a table opened before `from` ends its line; -1 when outside `to`. */
function closingLine(text: string, from: number, to: number, name: string): number {
  const pattern = /\\(begin|end)\{([^}]*)\}/g;
  pattern.lastIndex = from;
  let depth = 0;
  for (let match = pattern.exec(text); match && match.index < to; match = pattern.exec(text)) {
    const lineStart = text.lastIndexOf("\n", match.index - 1) + 1;
    if (/^[ \t]*%/.test(text.slice(lineStart, match.index)) || text[match.index - 1] === "\\")
      continue;
    if (match[2] !== name) continue;
    if (match[1] === "begin") depth++;
    else if (depth-- === 0) return Math.min(lineEnd(text, match.index), to);
  }
  return -1;
}

/** The grids of a table float's body. */
export function floatGrids(text: string, block: Block): GridPlacement[] {
  const placements: GridPlacement[] = [];
  const { bodyFrom, bodyTo } = block;
  const body = text.slice(0, bodyTo);
  OPENING.lastIndex = bodyFrom;
  for (let match = OPENING.exec(body); match; match = OPENING.exec(body)) {
    const from = match.index;
    const to = closingLine(text, from + match[0].length, bodyTo, match[1]);
    if (to < 0) continue;
    const table = tableOf(text.slice(from, to));
    if (table) {
      const before = text.slice(block.from, from);
      placements.push({ from, to, table, centered: /\\centering(?![a-zA-Z@])/.test(before) });
    }
    OPENING.lastIndex = Math.max(to, from + 1);
  }
  return placements;
}

type Lookups = WeakMap<Meanings | Definitions, { macros: object; lookup: MacroLookup }>;
const lookups: Lookups = new WeakMap();

/**
 * The macros that cells show by their bodies, one lookup per set of definitions: those of the
 * document, `\def` too, where the table stands, and then the macros given to the math typesetter.
 */
function macroLookup({ definitions, aliases, macros }: ProjectDefinitions, place: Meanings | null) {
  // A change of the aliases comes with new definitions, so these tell the lookups apart.
  const made = lookups.get(place ?? definitions);
  if (made?.macros === macros) return made.lookup;
  const lookup = cellMeanings(place ?? { definitions, aliases }, macros);
  lookups.set(place ?? definitions, { macros, lookup });
  return lookup;
}

interface GridData {
  text: string;
  centered: boolean;
  /** What names mean where the table stands; null where the project's definitions hold. */
  place: Meanings | null;
}

/** The cells are in the document's language, for spelling, hyphens and quotes. */
function setLanguage(root: HTMLElement, view: EditorView): void {
  const language = view.state.facet(projectData).model?.language;
  if (language) root.lang = language;
  else root.removeAttribute("lang");
}

/** A table that the grid couldn't draw: its source as it stands, and the road to edit it. */
function showUnreadable(root: HTMLElement, text: string, block: TableBlock, failure: unknown) {
  // The writer sees the source; the console keeps the fault for whoever mends it.
  console.error("A table grid couldn't be drawn and shows its source:", failure);
  root.replaceChildren();
  root.classList.add("cm-table-unreadable");
  // Shown as a locked table's unread rows are, so that it is selected and copied as they are.
  const source = document.createElement("pre");
  source.className = "cm-table-unread cm-table-unreadable-source";
  source.tabIndex = -1;
  source.textContent = text;
  const button = document.createElement("button");
  button.type = "button";
  button.className = "cm-table-button";
  button.textContent = "Edit as text";
  button.addEventListener("click", () => block.editAsText());
  root.append(source, button);
}

const handles = new WeakMap<HTMLElement, { grid: GridHandle; observer: ResizeObserver | null }>();

class TableGridWidget extends WidgetType {
  /** Where the grid stood when last seen, to find its table once the widget is gone. */
  #lastFrom = 0;

  constructor(readonly data: GridData) {
    super();
  }

  override eq(other: TableGridWidget): boolean {
    const [mine, theirs] = [this.data, other.data];
    return (
      theirs.text === mine.text && theirs.centered === mine.centered && theirs.place === mine.place
    );
  }

  override get estimatedHeight(): number {
    return 44 + 34 * (tableOf(this.data.text)?.rows.length ?? 1);
  }

  override ignoreEvent(): boolean {
    return true;
  }

  /** Where the table's text starts now; null when it is no longer there. */
  #place(view: EditorView, root: HTMLElement, text: string): number | null {
    const doc = documentText(view.state);
    if (root.isConnected) {
      const from = view.posAtDOM(root);
      this.#lastFrom = from;
      return doc.startsWith(text, from) ? from : null;
    }
    // Writing what was typed as the widget went: the table may have moved a little.
    const after = doc.indexOf(text, Math.max(0, this.#lastFrom - text.length));
    return after >= 0 && Math.abs(after - this.#lastFrom) <= text.length ? after : null;
  }

  #block(view: EditorView, root: HTMLElement): TableBlock {
    const source = this.data.text;
    const table = tableOf(source)!;
    const drawnBlock = () => blockFor(view, root);
    return {
      table,
      centered: this.data.centered,
      macros: macroLookup(view.state.facet(projectData), this.data.place),
      apply: (next) => {
        if (view.state.readOnly) return false;
        const from = this.#place(view, root, source);
        if (from === null) return false;
        const written = writeTable(next);
        const changes = lineChanges(from, source, written);
        if (changes.length === 0) return true;
        // The grid goes on with `next`: the text it becomes needs no reading, and draws no other table.
        tables.set(written, next);
        const old = new Set(neededPackages(table));
        const packages = neededPackages(next).filter((name) => !old.has(name));
        // Each change of the grid is one step of undo, however fast they follow each other.
        const annotations = isolateHistory.of("full");
        dispatchWithNeeds(view, { changes, userEvent: "input.table", annotations }, { packages });
        return true;
      },
      editAsText: () => {
        const block = drawnBlock();
        if (block) showSource(view, block);
      },
      leave: (direction) => {
        const from = this.#place(view, root, source);
        if (from === null) return;
        const doc = documentText(view.state);
        let anchor: number;
        if (direction === "up") anchor = Math.max(0, from - 1);
        else {
          let end = from + source.length;
          for (const block of renderingOf(view.state).blocks) {
            const holds = block.from <= from && block.to >= end;
            if (holds && (block.family === "table" || block.family === "figure")) end = block.to;
          }
          anchor = end < doc.length ? end + 1 : doc.length;
        }
        view.dispatch({ selection: { anchor }, scrollIntoView: true, userEvent: "select" });
        view.focus();
      },
      activate: () => {
        const from = this.#place(view, root, source);
        if (from === null || view.state.selection.main.head === from) return;
        view.dispatch({ selection: { anchor: from }, userEvent: "select.grid" });
      },
      bindCell: (handle, owner) => bindCell(view, handle, owner),
      pendingEdits: view.state.facet(editorHost)?.pendingEdits,
      undo: () => undo(view),
      redo: () => redo(view),
      renderMath: (latex, bold) => {
        const span = document.createElement("span");
        span.className = "cm-table-math";
        const formula = bold ? `\\boldsymbol{${latex}}` : latex;
        drawMath(span, formula, { macros: view.state.facet(projectData).macros, fallback: latex });
        return span;
      },
    };
  }

  override toDOM(view: EditorView): HTMLElement {
    const root = document.createElement("div");
    root.className = "cm-block-widget cm-table-grid";
    setLanguage(root, view);
    root.addEventListener("mousedown", (event) => {
      const target = event.target as Element;
      // The source of rows a locked table can't show as cells, or of a table the grid couldn't
      // draw, is selected as text.
      if (!target.closest("input, textarea, button, .cm-table-unread")) event.preventDefault();
    });
    const block = this.#block(view, root);
    let grid: GridHandle;
    try {
      grid = mountGrid(root, block);
    } catch (failure) {
      showUnreadable(root, this.data.text, block, failure);
      return root;
    }
    const observer =
      typeof ResizeObserver === "undefined"
        ? null
        : new ResizeObserver(() => view.requestMeasure());
    observer?.observe(root);
    handles.set(root, { grid, observer });
    return root;
  }

  override updateDOM(root: HTMLElement, view: EditorView): boolean {
    const handle = handles.get(root);
    if (!handle) return false;
    setLanguage(root, view);
    try {
      handle.grid.update(this.#block(view, root));
    } catch (failure) {
      // Drawn anew, the widget shows the table's source if the grid fails again.
      console.error("A table grid couldn't take the new table:", failure);
      return false;
    }
    return true;
  }

  override destroy(root: HTMLElement): void {
    const handle = handles.get(root);
    handle?.observer?.disconnect();
    handle?.grid.destroy();
    handles.delete(root);
  }
}

/** Puts the focus in a cell of the grid that stands for the table starting at `from`. */
export function focusGridAt(
  view: EditorView,
  from: number,
  target: { row: Target; column: Target },
): boolean {
  const grids = view.contentDOM.querySelectorAll<HTMLElement>(".cm-table-grid");
  const root = [...grids].find((grid) => view.posAtDOM(grid) === from);
  return (root && handles.get(root)?.grid.focus(target)) ?? false;
}

function showAsCode(drawing: Drawing, lines: Range): void {
  drawing.styleLines(lines, "cm-block-code");
  drawing.keepBlanks(lines);
}

/** A bare tabular, or a table float with its tabulars as grids and its other lines as code. */
export const paintTable: Painter = (drawing, block) => {
  const { text, blocks } = drawing;
  if (block.simple) {
    const table = tableOf(text.slice(block.from, block.to));
    if (!table) return false;
    const parent = blocks[block.parent];
    const centered = table.env === "longtable" || parent?.family === "center";
    const widget = new TableGridWidget({
      text: text.slice(block.from, block.to),
      centered,
      place: meaningsOfPlace(drawing.state, block.from),
    });
    drawing.replace(block, widget, "grid");
    return true;
  }
  const grids = floatGrids(text, block);
  if (grids.length === 0) return false;
  drawFrame(drawing, block);
  let line = block.bodyFrom;
  for (const grid of grids) {
    if (grid.from > line) showAsCode(drawing, { from: line, to: grid.from - 1 });
    const widget = new TableGridWidget({
      text: text.slice(grid.from, grid.to),
      centered: grid.centered || grid.table.env === "longtable",
      place: meaningsOfPlace(drawing.state, grid.from),
    });
    drawing.replace({ from: grid.from, to: grid.to }, widget, "grid");
    line = grid.to + 1;
  }
  if (line <= block.bodyTo) showAsCode(drawing, { from: line, to: block.bodyTo });
  return true;
};
