import { WidgetType, type EditorView } from "@codemirror/view";
import { element } from "@/kit/element";
import type { Block } from "@/latex/blocks/block";
import { blockFor, enterBlock, selectBlock } from "../runtime";
import { ringKeys } from "./ring";

const CONTROLS = "input, textarea, select, button, a, label, .cm-inline-field";
const FAILURE = "This block couldn't be shown. Use Edit as LaTeX to change it.";

function isPlain(value: unknown): value is Record<string, unknown> {
  return Array.isArray(value) || (value instanceof Object && value.constructor === Object);
}

function sameData(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (!isPlain(a) || !isPlain(b)) return false;
  const keys = Object.keys(a);
  return keys.length === Object.keys(b).length && keys.every((key) => sameData(a[key], b[key]));
}

/** The widget that each element stands for now, and the one that painted it last. */
const shownBy = new WeakMap<HTMLElement, { current: DataWidget<unknown>; painted: WidgetType }>();

/**
 * A widget that is a picture of its data: plain records and lists, compared by value. It is
 * painted again in place when they change, but never under the hands of someone typing in it.
 */
export abstract class DataWidget<Data> extends WidgetType {
  indent = "";

  constructor(readonly data: Data) {
    super();
  }

  protected abstract readonly tag: "div" | "span";

  protected abstract get classes(): string;

  /** Fills the emptied `root`. Listeners belong on its children, since `root` is used again. */
  protected abstract paint(root: HTMLElement, view: EditorView): void;

  /** A press of the left button beside the controls. */
  protected press(view: EditorView, block: Block, _root: HTMLElement): void {
    enterBlock(view, block);
  }

  /** The press, for a widget that stands for no block or needs none. */
  protected pressed(view: EditorView, root: HTMLElement): void {
    const block = blockFor(view, root);
    if (block) this.press(view, block, root);
  }

  override eq(other: this): boolean {
    return this.indent === other.indent && sameData(this.data, other.data);
  }

  override toDOM(view: EditorView): HTMLElement {
    const root: HTMLElement = document.createElement(this.tag);
    this.#repaint(root, view);
    ringKeys(root, view);
    root.addEventListener("mousedown", (event) => {
      const target = event.target as Element;
      const isOwn = target.closest(".cm-editor") === view.dom && !target.closest(CONTROLS);
      if (event.button !== 0 || event.defaultPrevented || !isOwn) return;
      event.preventDefault();
      shownBy.get(root)?.current.pressed(view, root);
    });
    // Once the focus has settled, so that a click on another control of the widget still arrives.
    root.addEventListener("focusout", () => setTimeout(() => DataWidget.#catchUp(root, view)));
    return root;
  }

  override updateDOM(root: HTMLElement, view: EditorView): boolean {
    const shown = shownBy.get(root);
    if (!shown || shown.current.constructor !== this.constructor) return false;
    shown.current = this;
    DataWidget.#catchUp(root, view);
    return true;
  }

  static #catchUp(root: HTMLElement, view: EditorView): void {
    const shown = shownBy.get(root);
    if (!shown || shown.painted === shown.current || root.contains(document.activeElement)) return;
    shown.current.#repaint(root, view);
  }

  #repaint(root: HTMLElement, view: EditorView): void {
    shownBy.set(root, { current: this, painted: this });
    root.className = this.tag === "div" ? `cm-block-widget ${this.classes}` : this.classes;
    root.style.cssText = this.indent;
    root.replaceChildren();
    try {
      this.paint(root, view);
    } catch (error) {
      console.error("Block widget failed to render", error);
      root.replaceChildren(placeholder(FAILURE));
    }
  }
}

/** A widget in the place of whole lines, or between two lines. */
export abstract class BlockWidget<Data> extends DataWidget<Data> {
  protected readonly tag = "div";
}

/** A widget within a line. */
export abstract class InlineWidget<Data> extends DataWidget<Data> {
  protected readonly tag = "span";
}

export function placeholder(text: string): HTMLElement {
  return element("span", "cm-block-placeholder", text);
}

/** A widget that the cursor cannot enter: a press selects its block. */
export abstract class SelectableWidget<Data> extends BlockWidget<Data> {
  protected override press(view: EditorView, block: Block): void {
    selectBlock(view, block);
  }
}
