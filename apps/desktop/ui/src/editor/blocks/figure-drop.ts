import { type Extension, StateEffect, StateField } from "@codemirror/state";
import { EditorView, layer, RectangleMarker, ViewPlugin } from "@codemirror/view";
import { isImagePath } from "@/latex/blocks/new-figure";

export interface FigureDropHandler {
  /** Takes the dropped images and the end of the line on which they landed. */
  drop(files: File[], position: number, view: EditorView): void;
}

/** Passing from one element of the editor to the next also counts as leaving, for a moment. */
const LEAVE_DELAY = 60;
const BAR_HEIGHT = 2;

const setDropPosition = StateEffect.define<number | null>();

const dropPosition = StateField.define<number | null>({
  create: () => null,
  update(position, transaction) {
    const effect = transaction.effects.findLast((candidate) => candidate.is(setDropPosition));
    if (effect) return effect.value as number | null;
    return position === null ? null : transaction.changes.mapPos(position);
  },
});

const carriesFiles = (event: DragEvent) => event.dataTransfer?.types.includes("Files") ?? false;

class FileDrag {
  private leaving?: ReturnType<typeof setTimeout>;

  constructor(readonly view: EditorView) {}

  lineEndUnder({ clientX: x, clientY: y }: DragEvent): number {
    return this.view.state.doc.lineAt(this.view.posAtCoords({ x, y }, false)).to;
  }

  pointAt(position: number | null): void {
    clearTimeout(this.leaving);
    if (this.view.state.field(dropPosition) === position) return;
    this.view.dispatch({ effects: setDropPosition.of(position) });
  }

  leave(): void {
    clearTimeout(this.leaving);
    this.leaving = setTimeout(() => this.pointAt(null), LEAVE_DELAY);
  }

  destroy(): void {
    clearTimeout(this.leaving);
  }
}

function followDrag(handler: FigureDropHandler): Extension {
  return ViewPlugin.fromClass(FileDrag, {
    eventHandlers: {
      dragover(event) {
        if (!event.dataTransfer || !carriesFiles(event)) return false;
        event.dataTransfer.dropEffect = "copy";
        this.pointAt(this.lineEndUnder(event));
        return true;
      },
      dragleave() {
        this.leave();
      },
      drop(event) {
        if (!event.dataTransfer || !carriesFiles(event)) return false;
        const images = [...event.dataTransfer.files].filter((file) => isImagePath(file.name));
        this.pointAt(null);
        if (images.length > 0) handler.drop(images, this.lineEndUnder(event), this.view);
        return true;
      },
    },
  });
}

function barBelow(view: EditorView, position: number): RectangleMarker {
  const scroller = view.scrollDOM.getBoundingClientRect();
  const content = view.contentDOM.getBoundingClientRect();
  const left = content.left - scroller.left + view.scrollDOM.scrollLeft;
  const documentTop = view.documentTop - scroller.top + view.scrollDOM.scrollTop;
  const top = documentTop + view.lineBlockAt(position).bottom - BAR_HEIGHT / 2;
  return new RectangleMarker("cm-figureDrop", left, top, content.width, BAR_HEIGHT);
}

const dropBar = layer({
  above: true,
  class: "cm-figureDropLayer",
  update: ({ state, startState, geometryChanged }) =>
    geometryChanged || state.field(dropPosition) !== startState.field(dropPosition, false),
  markers(view) {
    const position = view.state.field(dropPosition);
    return position === null ? [] : [barBelow(view, position)];
  },
});

const theme = EditorView.baseTheme({
  ".cm-figureDropLayer": { pointerEvents: "none" },
  ".cm-figureDrop": { borderRadius: "1px", background: "var(--accent-fill)" },
  ".cm-figureDrop::after": {
    content: '"Drop to add a figure"',
    position: "absolute",
    top: "calc(100% + 6px)",
    right: "0",
    padding: "2px 7px",
    borderRadius: "var(--radius-sm)",
    background: "var(--panel)",
    boxShadow: "var(--shadow-pop)",
    color: "var(--mute)",
    fontFamily: "var(--font-ui)",
    fontSize: "var(--text-2xs)",
    whiteSpace: "nowrap",
  },
});

/** Shows where dragged image files would land, and hands them over when they are dropped. */
export function figureDrop(handler?: FigureDropHandler | null): Extension {
  return handler ? [dropPosition, followDrag(handler), dropBar, theme] : [];
}
