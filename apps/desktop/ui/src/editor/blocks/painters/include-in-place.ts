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

const cleanups = new WeakMap<HTMLElement, () => void>();

/** The element that scrolls: that of the main editor, also for a view inside it. */
function scrollerOf({ includes }: EditorHost, view: EditorView): HTMLElement {
  let outer = view;
  for (let slot = includes.slotOf(outer); slot; slot = includes.slotOf(outer)) outer = slot.owner;
  return outer.scrollDOM;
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
    const nearby = new IntersectionObserver(
      (entries) => entries.some((entry) => entry.isIntersecting) && void this.#mount(slot, body),
      { root: scrollerOf(host, view), rootMargin: MOUNT_WITHIN },
    );
    const size = new ResizeObserver(this.#heightFollower(slot, body));
    nearby.observe(root);
    size.observe(body);
    cleanups.set(root, () => {
      nearby.disconnect();
      size.disconnect();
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

  #heightFollower(slot: IncludeSlot, body: HTMLElement): () => void {
    return () => {
      // The owner measures the widget, and keeps the text on screen where it is.
      slot.owner.requestMeasure();
      const state = slot.view?.state;
      if (!state || body.offsetHeight === 0) return;
      const { mode } = state.facet(fileSetup);
      this.host.includes.heights.record(mode, this.path, documentText(state), body.offsetHeight);
    };
  }
}
