/**
 * One background rendering per picture, through the core. The state of each picture outlives
 * its widget, so a picture that scrolls out of view and back shows at once.
 */
import { projectService } from "@/bridge/project";
import { snippetService, type SnippetProblem } from "@/bridge/snippets";
import { firstPagePicture } from "@/kit/pdf/first-page";
import { BoundedCache } from "@/latex/scan/bounded-cache";
import { chooseEngine } from "@/session/build/engine";
import { pictureSize, type Point } from "./geometry";

export interface ShownPicture {
  /** The SVG as an image address, else the PDF's raster. */
  address: string | null;
  marks: string[];
  body: string;
  /** In TeX points, when known. */
  size: Point | null;
}

export interface RenderState {
  picture: ShownPicture | null;
  updating: boolean;
  errors: SnippetProblem[];
  /** No TeX distribution. */
  unavailable: boolean;
}

/** Where the picture is rendered: the project and its main file. */
export interface RenderContext {
  project(): string | null;
  root(): string | null;
  rootText(): Promise<string>;
}

export const NO_MAIN_FILE = "Choose a main file to preview TikZ pictures.";
const STATES_KEPT = 300;
const RENDER_DELAY_MS = 300;
const RELEASE_DELAY_MS = 2000;
const RASTER_WIDTH = 1400;

class Slot {
  readonly state: RenderState = { picture: null, updating: false, errors: [], unavailable: false };
  readonly #listeners = new Set<() => void>();
  #requested: string | null = null;
  #generation = 0;
  #timer: ReturnType<typeof setTimeout> | null = null;

  constructor(readonly key: string) {}

  /** Calls `listener` on every change until it answers false. */
  listen(listener: () => boolean): void {
    const wrapped = () => {
      if (!listener()) this.#listeners.delete(wrapped);
    };
    this.#listeners.add(wrapped);
  }

  request(body: string, context: RenderContext): void {
    const { picture, errors } = this.state;
    if (body === this.#requested) return;
    this.#requested = body;
    if (picture?.body === body && errors.length === 0) return;
    const firstTime = picture === null && errors.length === 0;
    this.state.updating = true;
    this.#notify();
    if (this.#timer !== null) clearTimeout(this.#timer);
    this.#timer = setTimeout(
      () => {
        this.#timer = null;
        void this.#render(body, context);
      },
      firstTime ? 0 : RENDER_DELAY_MS,
    );
  }

  async #render(body: string, context: RenderContext): Promise<void> {
    const generation = ++this.#generation;
    const project = context.project();
    const root = context.root();
    if (!project || !root) return this.#fail([preambleError(NO_MAIN_FILE)]);
    try {
      const preamble = await context.rootText();
      const answer = await snippetService.render({
        project,
        root,
        engine: chooseEngine(preamble),
        slot: this.key,
        preamble,
        body,
      });
      if (generation !== this.#generation || answer.status === "cancelled") return;
      if (answer.status === "unavailable") {
        Object.assign(this.state, { unavailable: true, errors: [], updating: false });
        return this.#notify();
      }
      if (answer.status === "failed") return this.#fail(answer.errors);
      const address = answer.svg
        ? URL.createObjectURL(new Blob([answer.svg], { type: "image/svg+xml" }))
        : answer.pdf
          ? await rasterOf(project, answer.pdf)
          : null;
      if (generation !== this.#generation) return release(address);
      const previous = this.state.picture?.address ?? null;
      const size = pictureSize(answer.marks, answer.svg);
      this.state.picture = { address, marks: answer.marks, body, size };
      Object.assign(this.state, { errors: [], updating: false, unavailable: false });
      setTimeout(() => release(previous), RELEASE_DELAY_MS);
      this.#notify();
    } catch (error) {
      if (generation === this.#generation) this.#fail([preambleError(String(error))]);
    }
  }

  #fail(errors: SnippetProblem[]): void {
    Object.assign(this.state, { errors, updating: false });
    this.#notify();
  }

  #notify(): void {
    for (const listener of [...this.#listeners]) listener();
  }
}

function preambleError(message: string): SnippetProblem {
  return { line: null, message, context: null, preamble: true };
}

function release(address: string | null): void {
  if (address) URL.revokeObjectURL(address);
}

async function rasterOf(project: string, pdf: string): Promise<string | null> {
  // A PDF that can't be read gives no raster; the error shows nothing worse than an empty area.
  const bytes = await projectService.readOutput(project, pdf).catch(() => null);
  const image = bytes && (await firstPagePicture(bytes, RASTER_WIDTH));
  return image ? URL.createObjectURL(image) : null;
}

const slots = new BoundedCache<string, Slot>(STATES_KEPT);

/** The rendering of the picture that `key` stands for. */
export function pictureSlot(key: string): Slot {
  return slots.remember(key, () => new Slot(key));
}

export type { Slot };
