/** A `.bib` file in a rich mode: the whole document drawn as one list of reference cards. */
import { StateField, type EditorState, type Extension } from "@codemirror/state";
import {
  Decoration,
  EditorView,
  ViewPlugin,
  WidgetType,
  type DecorationSet,
  type ViewUpdate,
} from "@codemirror/view";
import { mount, unmount } from "svelte";
import CardList from "./CardList.svelte";
import { BibCards, cardEdit } from "./cards.svelte";

const SKIPPED = "input, textarea, select, button, label";

class CardsHost {
  readonly element = Object.assign(document.createElement("div"), { className: "cm-bib-cards" });
  readonly cards: BibCards;
  readonly #component: ReturnType<typeof mount>;

  constructor(view: EditorView) {
    this.cards = new BibCards(view);
    this.#component = mount(CardList, { target: this.element, props: { cards: this.cards } });
    // The editor would move its selection under a press; the cards keep their own.
    this.element.addEventListener("mousedown", (event) => {
      if (event.button === 0 && !(event.target as Element).closest(SKIPPED)) {
        event.stopPropagation();
      }
    });
  }

  update(update: ViewUpdate): void {
    if (update.docChanged) {
      const own = update.transactions.map((transaction) => transaction.annotation(cardEdit));
      update.transactions.forEach((transaction, index) => {
        if (!own[index]) this.cards.map(transaction.changes);
      });
      this.cards.sync(update.state, own.length === 1 ? own[0] : undefined);
    } else if (update.transactions.some((transaction) => transaction.scrollIntoView)) {
      // A jump to a place from elsewhere; the list has no selection of its own.
      const item = this.cards.itemAt(update.state.selection.main.head);
      if (item) this.cards.reveal = { at: item.from, count: this.cards.reveal.count + 1 };
    }
  }

  destroy(): void {
    void unmount(this.#component);
  }
}

const cardsPlugin = ViewPlugin.fromClass(CardsHost);

class CardsWidget extends WidgetType {
  override eq(): boolean {
    return true;
  }

  toDOM(view: EditorView): HTMLElement {
    return view.plugin(cardsPlugin)!.element;
  }

  override ignoreEvent(): boolean {
    return true;
  }

  override get estimatedHeight(): number {
    return 800;
  }

  // The element belongs to the plugin, which outlives every redraw.
  override destroy(): void {}
}

function cover(state: EditorState): DecorationSet {
  const widget = new CardsWidget();
  const length = state.doc.length;
  if (length === 0)
    return Decoration.set(Decoration.widget({ widget, block: true, side: 1 }).range(0));
  return Decoration.set(Decoration.replace({ widget, block: true }).range(0, length));
}

const cards = StateField.define<DecorationSet>({
  create: cover,
  update: (decorations, transaction) =>
    transaction.docChanged ? cover(transaction.state) : decorations,
  provide: (field) => [
    EditorView.decorations.from(field),
    EditorView.atomicRanges.of((view) => view.state.field(field)),
  ],
});

const theme = EditorView.theme({
  "&.cm-bib-file .cm-content": { caretColor: "transparent", padding: 0 },
  "&.cm-bib-file .cm-cursorLayer": { display: "none" },
});

/** Shows the document as cards that edit it as BibTeX; the editor itself takes no typing. */
export function bibliographyCards(): Extension {
  return [
    cardsPlugin,
    cards,
    EditorView.editable.of(false),
    EditorView.editorAttributes.of({ class: "cm-bib-file" }),
    theme,
  ];
}
