/** The lists that LaTeX makes itself: contents, figures, tables, listings and symbols. */
import type { EditorView } from "@codemirror/view";
import { classNames, element } from "@/kit/element";
import type { ListEntry } from "@/latex/document/types";
import type { Painter } from "../drawing";
import { displayNodes, displayOf, type Display } from "../widgets/display";
import { SelectableWidget } from "../widgets/widget";

const MOST_ENTRIES = 60;
const MOST_SYMBOLS = 200;
const LEVEL_STEP = 18;

const LISTS = {
  contents: { label: "Contents", empty: "No headings yet" },
  figures: { label: "List of figures", empty: "Nothing with a caption yet" },
  tables: { label: "List of tables", empty: "Nothing with a caption yet" },
  listings: { label: "List of listings", empty: "No listing with a caption yet" },
  symbols: { label: "List of symbols", empty: "No \\nomenclature entries yet" },
};

interface List<Entry> {
  kind: keyof typeof LISTS;
  entries: Entry[];
  selected: boolean;
}

abstract class ListWidget<Entry> extends SelectableWidget<List<Entry>> {
  protected abstract list(view: EditorView): HTMLElement;

  override get estimatedHeight(): number {
    return 40 + 24 * this.data.entries.length;
  }

  protected get classes(): string {
    const { selected } = this.data;
    return classNames("cm-scaffold cm-scaffold-contents", { "cm-block-selected": selected });
  }

  protected paint(root: HTMLElement, view: EditorView): void {
    const { label, empty } = LISTS[this.data.kind];
    root.append(
      element("div", "cm-scaffold-label", label),
      this.data.entries.length > 0 ? this.list(view) : element("div", "cm-scaffold-empty", empty),
    );
  }
}

class Entries extends ListWidget<ListEntry> {
  protected list(): HTMLElement {
    const rows = this.data.entries.map(({ level, number, title }) => {
      const row = element("li", "cm-scaffold-entry", element("span", "cm-scaffold-text", title));
      if (number) row.prepend(element("span", "cm-scaffold-number", number));
      row.style.paddingLeft = `${level * LEVEL_STEP}px`;
      return row;
    });
    return element("ol", "cm-scaffold-entries", ...rows);
  }
}

class Symbols extends ListWidget<{ symbol: Display; description: string }> {
  protected list(view: EditorView): HTMLElement {
    const cells = this.data.entries.flatMap(({ symbol, description }) => [
      element("dt", "cm-scaffold-symbol", ...displayNodes(view, symbol)),
      element("dd", "cm-scaffold-text", description),
    ]);
    return element("dl", "cm-scaffold-symbols", ...cells);
  }
}

export const paintContents: Painter = (drawing, block) => {
  if (block.scaffold === null || !(block.scaffold in LISTS)) return false;
  const kind = block.scaffold as keyof typeof LISTS;
  const { model } = drawing.project;
  const selected = drawing.covers(block);
  if (kind === "symbols") {
    const entries = (model?.symbols ?? []).slice(0, MOST_SYMBOLS).map((entry) => ({
      ...entry,
      symbol: displayOf(drawing.state, entry.symbol),
    }));
    drawing.replace(block, new Symbols({ kind, entries, selected }), "select");
  } else {
    const entries = (model?.[kind] ?? []).slice(0, MOST_ENTRIES);
    drawing.replace(block, new Entries({ kind, entries, selected }), "select");
  }
  return true;
};
