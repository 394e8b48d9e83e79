import { WidgetType, type EditorView } from "@codemirror/view";
import { FileText } from "lucide";
import { button, element, onPress, withAttributes } from "@/kit/element";
import { iconElement } from "@/kit/icon";
import { fileSetup, type EditorHost } from "../../context";
import type { IncludeSlot } from "../../includes/include-slot";
import { documentText } from "../../source/syntax";
import { blockFor, selectBlock } from "../runtime";

const UNKNOWN_HEIGHT = 120;
const HEADER_HEIGHT = 26;
const MOUNT_WITHIN = "800px 0px";

/** How far below its top the view finds the line that it keeps in place while heights change. */
const ANCHOR_DEPTH = 12;

const cleanups = new WeakMap<HTMLElement, () => void>();

/** The main editor, whose element scrolls, also for a view inside it. */
function outermost({ includes }: EditorHost, view: EditorView): EditorView {
  let outer = view;
  for (let slot = includes.slotOf(outer); slot; slot = includes.slotOf(outer)) outer = slot.owner;
  return outer;
}

/** Reports until the answer is called. On a page that cannot tell, everything counts as near. */
function observe(body: Element, scroller: Element, on: { near(): void; resized(): void }) {
  if (typeof IntersectionObserver === "undefined") {
    const frame = requestAnimationFrame(on.near);
    return () => cancelAnimationFrame(frame);
  }
  const nearby = new IntersectionObserver(
    (entries) => entries.some((entry) => entry.isIntersecting) && on.near(),
    { root: scroller, rootMargin: MOUNT_WITHIN },
  );
  const observers = [nearby, new ResizeObserver(on.resized)];
  for (const observer of observers) observer.observe(body);
  return () => observers.forEach((observer) => observer.disconnect());
}

/**
 * The view keeps the line at its top where it was while heights change, which for a box cut by
 * the top of the screen is the box itself: the text below it would move by all that it grew.
 * The scroll position takes the change instead, once the view has measured the box.
 */
function holdInPlace(outer: EditorView, box: HTMLElement, grown: number): void {
  if (grown === 0) return;
  outer.requestMeasure({
    read: () => {
      const anchor = outer.scrollDOM.getBoundingClientRect().top + ANCHOR_DEPTH;
      const { top, bottom } = box.getBoundingClientRect();
      return top < anchor && bottom - grown > anchor;
    },
    write: (cut) => {
      if (cut) outer.scrollDOM.scrollTop += grown;
    },
  });
}

/** An included file's own editor, made once the reader comes near it. */
export class IncludeInPlace extends WidgetType {
  constructor(
    private readonly host: EditorHost,
    private readonly path: string,
    private readonly target: string,
    private readonly height: number = UNKNOWN_HEIGHT,
  ) {
    super();
  }

  override get estimatedHeight(): number {
    return this.height + HEADER_HEIGHT;
  }

  override eq(other: IncludeInPlace): boolean {
    return other.path === this.path && other.target === this.target;
  }

  toDOM(view: EditorView): HTMLElement {
    const { host, path, target } = this;
    const header = element("div", "cm-include-header", iconElement(FileText, 12), path);
    const body = element("div", "cm-include-body");
    const root = element("div", "cm-block-widget cm-include", header, body);
    body.style.minHeight = `${this.height}px`;
    onPress(header, () => {
      const block = blockFor(view, root);
      if (block) selectBlock(view, block);
    });

    const slot = host.includes.offer(view, path, body);
    const outer = outermost(host, view);
    let height: number | null = null;
    const stopObserving = observe(body, outer.scrollDOM, {
      near: () => void this.#mount(slot, body),
      resized: () => {
        const drawn = root.offsetHeight;
        if (height !== null && slot.view) holdInPlace(outer, root, drawn - height);
        height = drawn;
        this.#followHeight(slot, body);
      },
    });
    cleanups.set(root, () => {
      stopObserving();
      slot.remove();
    });
    return withAttributes(root, { "data-path": path, "data-target": target });
  }

  override destroy(root: HTMLElement): void {
    cleanups.get(root)?.();
  }

  async #mount(slot: IncludeSlot, body: HTMLElement): Promise<void> {
    if ((await slot.mount()) === "refused") {
      const open = () => this.host.open(this.path);
      body.replaceChildren(button("cm-include-open", `Shown elsewhere. Open ${this.path}`, open));
    }
    body.style.minHeight = "";
  }

  #followHeight(slot: IncludeSlot, body: HTMLElement): void {
    // The owner measures the widget, and keeps the text on screen where it is.
    slot.owner.requestMeasure();
    const state = slot.view?.state;
    if (!state || body.offsetHeight === 0) return;
    const { mode } = state.facet(fileSetup);
    this.host.includes.heights.record(mode, this.path, documentText(state), body.offsetHeight);
  }
}
