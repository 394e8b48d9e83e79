import { EditorView } from "@codemirror/view";
import { refocusWith } from "@/kit/focus-trap";
import type { Buffer } from "@/session/buffer.svelte";

/** "refused" means that the file is shown elsewhere, as it is when includes form a cycle. */
export type MountOutcome = "mounted" | "refused" | "unreadable" | "removed";

export interface ShownFile {
  readonly buffer: Buffer;
  readonly view: EditorView | null;
  hide(): void;
}

export interface SlotOptions {
  /** The view whose widget holds `container`. */
  owner: EditorView;
  path: string;
  container: HTMLElement;
  load(path: string): Promise<Buffer>;
  isShown(buffer: Buffer): boolean;
  show(buffer: Buffer, view: EditorView): ShownFile;
  onRemove(slot: IncludeSlot): void;
}

/** The place that a widget offers for an included file's editor. Empty until `mount`. */
export class IncludeSlot {
  readonly #options: SlotOptions;
  #file: ShownFile | null = null;
  #mounting: Promise<MountOutcome> | undefined;
  #removed = false;

  constructor(options: SlotOptions) {
    this.#options = options;
  }

  get owner(): EditorView {
    return this.#options.owner;
  }

  get path(): string {
    return this.buffer?.path ?? this.#options.path;
  }

  get buffer(): Buffer | null {
    return this.#file?.buffer ?? null;
  }

  get view(): EditorView | null {
    return this.#file?.view ?? null;
  }

  /** The owner's line that holds the include command. */
  get line(): number {
    const position = this.owner.posAtDOM(this.#options.container);
    return this.owner.state.doc.lineAt(position).number;
  }

  /** Loads the file and puts its editor into the container. Later calls answer the same. */
  mount(): Promise<MountOutcome> {
    return (this.#mounting ??= this.#mount());
  }

  /** The widget calls this when it goes. The file's state stays for the next time. */
  remove(): void {
    if (this.#removed) return;
    this.#removed = true;
    this.#options.onRemove(this);
    const view = this.view;
    this.#file?.hide();
    this.#file = null;
    view?.destroy();
  }

  async #mount(): Promise<MountOutcome> {
    const { path, container, load, isShown, show } = this.#options;
    const buffer = await load(path).catch(() => null);
    if (this.#removed) return "removed";
    if (!buffer) {
      const fallback = document.createElement("div");
      fallback.className = "cm-include-fallback";
      fallback.textContent = `Couldn't read ${path}`;
      container.replaceChildren(fallback);
      return "unreadable";
    }
    if (isShown(buffer)) return "refused";
    const view = new EditorView({ parent: container });
    refocusWith(view.contentDOM, () => view.focus());
    this.#file = show(buffer, view);
    return "mounted";
  }
}
