/** How high included files were drawn, so that a document keeps its layout before they are. */
import { readStoredJson, storeJson } from "@/kit/storage";
import { BoundedCache } from "@/latex/scan/bounded-cache";
import { fnv1a } from "@/latex/scan/hash";

const KEY = "orvu:include-heights";
const MOST_ENTRIES = 400;
const SAVE_AFTER_MS = 1000;

type Entry = [key: string, height: number, hash: string];

function isEntry(value: unknown): value is Entry {
  return (
    Array.isArray(value) && value.map((member) => typeof member).join() === "string,number,string"
  );
}

export class IncludeHeights {
  readonly #entries = new BoundedCache<string, Entry>(MOST_ENTRIES);
  #timer: ReturnType<typeof setTimeout> | undefined;

  constructor() {
    const stored = readStoredJson(KEY);
    for (const entry of Array.isArray(stored) ? stored.filter(isEntry) : []) {
      this.#entries.set(entry[0], entry);
    }
  }

  get(mode: string, path: string): number | undefined {
    return this.#entries.get(`${mode}:${path}`)?.[1];
  }

  /** An editor only estimates what is out of view, so for one text the largest height counts. */
  record(mode: string, path: string, text: string, measured: number): void {
    const key = `${mode}:${path}`;
    const hash = `${fnv1a(text).toString(36)}:${text.length}`;
    const [, known = 0, knownHash] = this.#entries.get(key) ?? [];
    const height = Math.round(Math.max(measured, hash === knownHash ? known : 0));
    if (height === known && hash === knownHash) return;
    this.#entries.set(key, [key, height, hash]);
    if (this.#timer !== undefined) return;
    this.#timer = setTimeout(this.#save, SAVE_AFTER_MS);
    addEventListener("pagehide", this.#save);
  }

  readonly #save = (): void => {
    clearTimeout(this.#timer);
    this.#timer = undefined;
    removeEventListener("pagehide", this.#save);
    storeJson(KEY, [...this.#entries.values()]);
  };
}
