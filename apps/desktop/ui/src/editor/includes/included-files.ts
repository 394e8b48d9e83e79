import type { EditorView } from "@codemirror/view";
import { resolveInclude } from "@/latex/outline/include-target";
import type { Buffer } from "@/session/buffer.svelte";
import type { Session } from "@/session/session.svelte";
import { isText, setText } from "@/settings/block-text";
import { settings } from "@/settings/store.svelte";
import { IncludeHeights } from "./heights";
import { IncludeSlot, type ShownFile } from "./include-slot";

/** Names one include of one file, for the user's choice between card and in place. */
export function includeKey(path: string, target: string): string {
  return `${path}::include::${target}`;
}

/** Serves the widgets that show an included file in place, and knows which has the focus. */
export class IncludedFiles {
  readonly heights = new IncludeHeights();
  readonly #session: Session;
  readonly #show: (buffer: Buffer, view: EditorView) => ShownFile;
  readonly #slots = new Set<IncludeSlot>();
  #focused: IncludeSlot | null = null;

  constructor(session: Session, show: (buffer: Buffer, view: EditorView) => ShownFile) {
    this.#session = session;
    this.#show = show;
  }

  /** The slot whose editor had the focus last; null when that was the main editor. */
  get focused(): IncludeSlot | null {
    return this.#focused;
  }

  /** The project's `.tex` file that `target` names, if there is one. */
  resolve(target: string): string | null {
    const { project } = this.#session;
    const path = resolveInclude(target, project.root);
    return path !== null && project.kindOf(path) === "tex" ? path : null;
  }

  inPlace(key: string): boolean {
    const inverted = isText(this.#session.project.dir, `card::${key}`);
    return (settings.current.includedFiles === "inPlace") !== inverted;
  }

  setCard(key: string, card: boolean): void {
    const inverted = card === (settings.current.includedFiles === "inPlace");
    setText(this.#session.project.dir, `card::${key}`, inverted);
  }

  /** A widget of `owner` calls this when it is drawn, and mounts the slot once it is needed. */
  offer(owner: EditorView, path: string, container: HTMLElement): IncludeSlot {
    const slot = new IncludeSlot({
      owner,
      path,
      container,
      load: (path) => this.#session.buffers.load(path),
      isShown: (buffer) => buffer === this.#session.activeBuffer || Boolean(this.#holding(buffer)),
      show: this.#show,
      onRemove: (slot) => this.#removed(slot),
    });
    this.#slots.add(slot);
    return slot;
  }

  slotsIn(owner: EditorView): IncludeSlot[] {
    return [...this.#slots].filter((slot) => slot.owner === owner);
  }

  /** The slot that holds `view`; null for the main editor. */
  slotOf(view: EditorView): IncludeSlot | null {
    return [...this.#slots].find((slot) => slot.view === view) ?? null;
  }

  /** Notes the focused view, and moves the cursor of each view around it onto its include. */
  focusMovedTo(view: EditorView): void {
    this.#focused = this.slotOf(view);
    for (let slot = this.#focused; slot; slot = this.slotOf(slot.owner)) {
      const anchor = slot.owner.state.doc.line(slot.line).from;
      slot.owner.dispatch({ selection: { anchor }, userEvent: "select.nested" });
    }
  }

  unmount(buffer: Buffer): void {
    this.#holding(buffer)?.remove();
  }

  unmountAll(): void {
    this.#focused = null;
    for (const slot of this.#slots) slot.remove();
  }

  #holding(buffer: Buffer): IncludeSlot | undefined {
    return [...this.#slots].find((slot) => slot.buffer === buffer);
  }

  #removed(slot: IncludeSlot): void {
    if (slot === this.#focused) {
      this.#focused = null;
      const { path } = slot;
      const owners: EditorView[] = [];
      for (let outer: IncludeSlot | null = slot; outer; outer = this.slotOf(outer.owner)) {
        owners.push(outer.owner);
      }
      requestAnimationFrame(() => this.#refocus(path, owners));
    }
    this.#slots.delete(slot);
  }

  /** A widget that is merely drawn anew must not cost the writer the cursor. */
  async #refocus(path: string, owners: EditorView[]): Promise<void> {
    const successor = [...this.#slots].find((slot) => slot.path === path);
    await successor?.mount();
    if (document.activeElement !== document.body) return;
    (successor?.view ?? owners.find((owner) => owner.dom.isConnected))?.focus();
  }
}
