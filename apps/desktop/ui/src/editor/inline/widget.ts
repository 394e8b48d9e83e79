import { WidgetType, type EditorView } from "@codemirror/view";

export interface WidgetOptions {
  /** Leaves mouse events to the editor, as for a character. */
  passesEvents?: boolean;
  estimatedHeight?: number;
}

class DrawnWidget extends WidgetType {
  constructor(
    private readonly looks: readonly unknown[],
    private readonly draw: (view: EditorView) => HTMLElement,
    private readonly options: WidgetOptions,
  ) {
    super();
  }

  override eq({ looks }: DrawnWidget): boolean {
    return looks.length === this.looks.length && looks.every((it, at) => it === this.looks[at]);
  }

  override get estimatedHeight(): number {
    return this.options.estimatedHeight ?? -1;
  }

  override ignoreEvent(): boolean {
    return !this.options.passesEvents;
  }

  toDOM(view: EditorView): HTMLElement {
    return this.draw(view);
  }
}

/**
 * A widget whose element is kept for as long as `looks` holds the same values. They start with the
 * kind of widget and cover all that `draw` uses. A kept element moves through the text, so its
 * handlers ask the view for its position.
 */
export function widget(
  looks: readonly unknown[],
  draw: (view: EditorView) => HTMLElement,
  options: WidgetOptions = {},
): WidgetType {
  return new DrawnWidget(looks, draw, options);
}
