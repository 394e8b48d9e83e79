import type { EditorState } from "@codemirror/state";
import { BoundedCache } from "@/latex/scan/bounded-cache";
import type { Session } from "@/session/session.svelte";
import { editorHost } from "../context";
import { thumbnailCandidates, Thumbnails } from "./thumbnails";

const ADDRESSES_KEPT = 80;
const HEIGHTS_KEPT = 120;

/** The pictures that one project's blocks show. */
export class Pictures {
  /** How high each thumbnail was drawn last, so that the text stays put while it loads again. */
  readonly heights = new BoundedCache<string, number>(HEIGHTS_KEPT);
  /** The image last drawn of each thumbnail, so that a repainted figure doesn't load it again. */
  readonly #images = new BoundedCache<string, HTMLImageElement>(ADDRESSES_KEPT);
  readonly #session: Session;
  readonly #thumbnails: Thumbnails;
  readonly #known = new BoundedCache<string, string | null>(ADDRESSES_KEPT);
  readonly #requests = new BoundedCache<string, Promise<string | null>>(ADDRESSES_KEPT);
  /** By project path. */
  readonly #versions = new Map<string, number>();

  constructor(session: Session) {
    this.#session = session;
    this.#thumbnails = new Thumbnails(session.project.dir);
    session.onDispose(() => this.#thumbnails.dispose());
  }

  /** Rises whenever a file that the name may mean changes, comes or goes. */
  versionOf(file: string): number {
    const candidates = thumbnailCandidates(file, this.#session.project.root);
    return candidates.reduce((sum, path) => sum + (this.#versions.get(path) ?? 0), 0);
  }

  /** Call this for a changed file of the project, and then refresh the blocks. */
  changed(path: string): void {
    this.#versions.set(path, (this.#versions.get(path) ?? 0) + 1);
  }

  /** What the thumbnail of `file` is known by: its name and the version of its file. */
  keyOf(file: string): string {
    return `${this.#session.project.root}:${file.trim()}#${this.versionOf(file)}`;
  }

  /** The image drawn last for `key` from `url`, when no figure shows it now. */
  keptImage(key: string, url: string): HTMLImageElement | null {
    const image = this.#images.get(key);
    if (!image || image.isConnected || image.getAttribute("src") !== url) return null;
    this.#images.set(key, image);
    return image;
  }

  keepImage(key: string, image: HTMLImageElement): void {
    this.#images.set(key, image);
  }

  /** The address of the graphic `file`, at once when it is known; null when it can't be shown. */
  addressOf(file: string): string | null | Promise<string | null> {
    const { root } = this.#session.project;
    const key = this.keyOf(file);
    const known = this.#known.get(key);
    if (known !== undefined) {
      this.#known.set(key, known);
      return known;
    }
    return this.#requests.remember(key, async () => {
      // A picture that fails is as good as none.
      const address = await this.#thumbnails.addressOf(file, root).catch(() => null);
      this.#known.set(key, address);
      this.#requests.delete(key);
      return address;
    });
  }
}

const bySession = new WeakMap<Session, Pictures>();

export function picturesOf(session: Session): Pictures {
  const pictures = bySession.get(session) ?? new Pictures(session);
  bySession.set(session, pictures);
  return pictures;
}

/** Null in an editor without a project. */
export function picturesFor(state: EditorState): Pictures | null {
  const host = state.facet(editorHost);
  return host && picturesOf(host.session);
}
