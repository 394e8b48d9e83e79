import { copyText } from "@/bridge/app";
import { clipboardService } from "@/bridge/clipboard";
import { filesService } from "@/bridge/files";
import { choose, pickFiles } from "@/bridge/dialogs";
import { researchService, type CardEntry, type Draft } from "@/bridge/research";
import { notices } from "@/kit/notices.svelte";
import { clipboardItems, itemName, LARGE_FILE, type CaptureItem } from "./capture-items";
import { sizeLabel } from "./card-labels";
import { hasPicture } from "./pictures";
import type { ResearchStore } from "./store.svelte";
import { samePage } from "./web-address";

export interface CaptureState {
  items: CaptureItem[];
  busy: boolean;
  error: string | null;
}

export interface CaptureHost {
  store(): ResearchStore | null;
  /** Whether the board is on the screen of this window. */
  shown(): boolean;
  /** Brings a kept card into view and selects it. */
  focus(id: string): void;
  /** Shows the board, for the "Show" of a notice. */
  show(): void;
  /** A space's first card gives research a place in this window's sidebar. */
  sidebarPlace?: boolean;
}

interface Kept {
  added: CardEntry[];
  existing: CardEntry[];
  failures: { name: string; message: string }[];
}

const errorText = (error: unknown) =>
  typeof error === "string" ? error : error instanceof Error ? error.message : String(error);

const PICKED_TYPES = "pdf png jpg jpeg gif webp heic heif svg bmp tif tiff avif".split(" ");

const sized = (item: CaptureItem) => ("size" in item ? item.size : 0);

/** Asks before large files go into a project that syncs through Git; null is "Cancel". */
async function withoutUnwantedLarge(items: CaptureItem[]): Promise<CaptureItem[] | null> {
  const large = items.filter((item) => sized(item) > LARGE_FILE);
  if (large.length === 0) return items;
  const one = large.length === 1;
  const list = large.map((item) => `${itemName(item)} (${sizeLabel(sized(item))})`).join(", ");
  const answer = await choose(
    one
      ? `${list} is larger than 25 MB. Projects sync through Git, so large files make every copy of the project bigger.`
      : `${list} are larger than 25 MB. Projects sync through Git, so large files make every copy of the project bigger.`,
    [one ? "Copy File" : "Copy Files", one ? "Skip It" : "Skip Them", "Cancel"],
    { title: one ? "Copy a large file into the project?" : "Copy large files into the project?" },
  );
  if (answer === "Cancel") return null;
  return answer.startsWith("Copy") ? items : items.filter((item) => !large.includes(item));
}

/** Pasting, dropping and the capture dialog of one window. */
export class CaptureController {
  capture = $state.raw<CaptureState | null>(null);
  /** A card that the board is to bring into view and select. */
  focusRequest = $state<string | null>(null);
  /** The card whose PDF or picture the quick look shows. */
  look = $state.raw<CardEntry | null>(null);
  private readonly host: CaptureHost;
  /** The board on the screen of this window, and the other space beside it. */
  private shownBoard = $state.raw<{ store: ResearchStore; other: ResearchStore | null } | null>(
    null,
  );

  constructor(host: CaptureHost) {
    this.host = host;
  }

  /** The board of `store` is on the screen until the returned function is called. */
  showing(store: ResearchStore, other: ResearchStore | null): () => void {
    const shown = { store, other };
    this.shownBoard = shown;
    return () => {
      if (this.shownBoard === shown) this.shownBoard = null;
    };
  }

  /** Where kept things go, and whose files cards name: the space on the screen when it is one of
   * the host's project, the library say, else the host's project. */
  get space(): ResearchStore | null {
    const project = this.host.store();
    const shown = this.shownBoard;
    if (shown && project && (shown.store === project || shown.other === project)) {
      return shown.store;
    }
    return project;
  }

  /** Keeps `items` (and a note) as cards; false when nothing could be kept. */
  async keep(items: CaptureItem[], note = ""): Promise<boolean> {
    return (await this.keepTold(items, note)).kept;
  }

  /** Keeps and tells how it went; `failure` is why nothing was kept, when something went wrong. */
  private async keepTold(
    items: CaptureItem[],
    note: string,
  ): Promise<{ kept: boolean; failure?: string }> {
    const store = this.space;
    if (!store) return { kept: false };
    const chosen = await withoutUnwantedLarge(items);
    if (!chosen) return { kept: false };
    const text = note.trim();
    if (chosen.length === 0 && !text) return { kept: true };
    const existed = store.exists;
    const kept = await keepItems(store, chosen, text);
    store.fetchMissing();
    return {
      kept: this.report(kept, !existed && kept.added.length > 0),
      failure: kept.failures[0]?.message,
    };
  }

  private report({ added, existing, failures }: Kept, firstInSpace = false): boolean {
    if (failures.length > 0) {
      const first = failures[0]!;
      notices.show(
        failures.length === 1
          ? `Couldn't keep ${first.name}`
          : `Couldn't keep ${failures.length} things`,
        { detail: first.message },
      );
      return added.length > 0;
    }
    const first = added[0] ?? existing[0];
    if (this.host.shown()) {
      if (first) this.host.focus(first.id);
      if (added.length === 0) notices.hint("That link is already in Research.");
      return true;
    }
    const text =
      added.length === 0
        ? "That link is already in Research"
        : added.length === 1
          ? "Kept in Research"
          : `Kept ${added.length} things in Research`;
    notices.show(text, {
      detail:
        firstInSpace && this.host.sidebarPlace
          ? "Research now has its own place in the sidebar."
          : undefined,
      actions: [
        {
          label: "Show",
          run: () => {
            this.host.show();
            if (first) this.host.focus(first.id);
          },
        },
      ],
    });
    return true;
  }

  /** Opens a card: its page in the browser, a PDF or picture in the quick look, else its file in
   * the system's program. */
  async open(card: CardEntry): Promise<void> {
    if (!card.url) return this.preview(card);
    try {
      await researchService.openLink(card.url);
    } catch (error) {
      notices.show("Couldn't open the page", { detail: errorText(error) });
    }
  }

  /** Shows a PDF's first page or a picture in the quick look; a file that Orvu can't draw, such as
   * a TIFF, opens in the system's program instead. */
  async preview(card: CardEntry): Promise<void> {
    if (hasPicture(card.file)) this.look = card;
    else await this.openFile(card);
  }

  async openFile(card: CardEntry): Promise<void> {
    const store = this.space;
    if (!store || !card.file) return;
    try {
      await researchService.openFile(store.project, card.file);
    } catch (error) {
      notices.show("Couldn't open the file", { detail: errorText(error) });
    }
  }

  /** Puts a card's address on the clipboard, through the shell: no key press need stand behind it. */
  async copyLink(card: CardEntry): Promise<void> {
    if (!card.url) return;
    try {
      await copyText(card.url);
      notices.hint("Link copied.");
    } catch (error) {
      notices.show("Couldn't copy the link", { detail: errorText(error) });
    }
  }

  /** Shows the card's file, else its card file, in the file manager. */
  async reveal(card: CardEntry): Promise<void> {
    const store = this.space;
    if (!store) return;
    const inSpace = card.file ?? card.path;
    try {
      await filesService.reveal(store.project, store.library ? inSpace : `research/${inSpace}`);
    } catch (error) {
      notices.show("Couldn't show the file", { detail: errorText(error) });
    }
  }

  /** Asks for files to keep, with the system's picker. */
  async pickFiles(): Promise<void> {
    let paths: string[];
    try {
      paths = await pickFiles({
        title: "Add files to Research",
        filters: [{ name: "PDFs and images", extensions: PICKED_TYPES }],
      });
    } catch (error) {
      notices.show("Couldn't open the file picker", { detail: errorText(error) });
      return;
    }
    if (paths.length === 0) return;
    try {
      const files = await researchService.fileInfo(paths);
      await this.keep(files.map(({ path, name, size }) => ({ type: "path", path, name, size })));
    } catch (error) {
      notices.show(
        paths.length === 1 ? "Couldn't keep the file" : `Couldn't keep ${paths.length} things`,
        { detail: errorText(error) },
      );
    }
  }

  /** Keeps what the clipboard holds, else `fallback` (what the paste event carried). */
  async paste(fallback: CaptureItem[] = []): Promise<void> {
    const items = await readClipboard();
    const chosen = items.length > 0 ? items : fallback;
    if (chosen.length === 0) {
      notices.hint("The clipboard is empty. Copy a link, some text, an image or a file first.");
      return;
    }
    await this.keep(chosen);
  }

  /** Opens the capture dialog, once, with the clipboard's items or none. */
  async openCapture(fromClipboard: boolean): Promise<void> {
    if (this.capture) return;
    this.capture = { items: [], busy: false, error: null };
    const items = fromClipboard ? await readClipboard() : [];
    if (this.capture && !this.capture.busy) this.capture = { ...this.capture, items };
  }

  /** Opens the capture dialog with dropped items. */
  offer(items: CaptureItem[]): void {
    this.capture = { items, busy: false, error: null };
  }

  leaveOut(item: CaptureItem): void {
    if (this.capture) {
      this.capture = { ...this.capture, items: this.capture.items.filter((kept) => kept !== item) };
    }
  }

  close(): void {
    this.capture = null;
  }

  async keepCapture(note: string): Promise<void> {
    const state = this.capture;
    if (!state || state.busy) return;
    this.capture = { ...state, busy: true, error: null };
    try {
      const { kept, failure } = await this.keepTold(state.items, note);
      // What couldn't be kept stays in the dialog, with why.
      this.capture = kept ? null : { ...state, busy: false, error: failure ?? null };
    } catch (error) {
      this.capture = { ...state, busy: false, error: errorText(error) };
    }
  }
}

async function readClipboard(): Promise<CaptureItem[]> {
  try {
    return clipboardItems(await clipboardService.read());
  } catch {
    // A clipboard that can't be read is an empty one.
    return [];
  }
}

async function keepItems(store: ResearchStore, items: CaptureItem[], note: string): Promise<Kept> {
  const kept: Kept = { added: [], existing: [], failures: [] };
  const withNote = note ? { note } : {};
  if (items.length === 0) {
    await attempt(kept, "Note", () => store.createAt({ kind: "note", note }));
    return kept;
  }
  const paths = items.filter((item) => item.type === "path");
  for (const item of items) {
    if (item.type === "link") {
      const known = store.cards.find((card) => card.url && samePage(card.url, item.url));
      if (known) kept.existing.push(known);
      else
        await attempt(kept, item.url, () =>
          store.createAt({ kind: "link", url: item.url, ...withNote } as Draft),
        );
    } else if (item.type === "text") {
      await attempt(kept, "Text snippet", () =>
        store.createAt({ kind: "quote", quote: item.text, ...withNote }),
      );
    } else if (item.type === "file") {
      await attempt(kept, item.name, async () =>
        store.importBytes(
          item.name,
          new Uint8Array(await item.file.arrayBuffer()),
          note || undefined,
        ),
      );
    } else if (item.type === "image") {
      await attempt(kept, item.name, async () => {
        let bytes: Uint8Array;
        try {
          bytes = await clipboardService.image();
        } catch {
          throw new Error("The image isn't on the clipboard anymore.");
        }
        return store.importBytes(item.name, bytes, note || undefined);
      });
    }
  }
  if (paths.length > 0) {
    try {
      const { cards, failures } = await store.importPaths(
        paths.map((item) => item.path),
        note || null,
      );
      kept.added.push(...cards);
      kept.failures.push(...failures);
    } catch (error) {
      for (const item of paths) kept.failures.push({ name: item.name, message: errorText(error) });
    }
  }
  return kept;
}

async function attempt(kept: Kept, name: string, create: () => Promise<CardEntry>): Promise<void> {
  try {
    kept.added.push(await create());
  } catch (error) {
    kept.failures.push({ name, message: errorText(error) });
  }
}
