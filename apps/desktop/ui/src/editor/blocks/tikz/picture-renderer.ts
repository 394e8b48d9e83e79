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
import { storeSize } from "./picture-sizes";

export interface ShownPicture {
  /** The SVG as an image address, else the PDF's raster. */
  address: string | null;
  marks: string[];
  body: string;
  /** Everything the rendering came from: project, main file, engine, preamble and body. */
  identity: string;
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
/** How long a replaced picture's address stays, for the image that still shows it. */
const RELEASE_DELAY_MS = { svg: 1000, raster: 2000 };
const RASTER_WIDTH = 1400;

class Slot {
  readonly state: RenderState = { picture: null, updating: false, errors: [], unavailable: false };
  readonly #listeners = new Set<() => void>();
  #requested: string | null = null;
  #last: { body: string; context: RenderContext } | null = null;
  /** The identity of the last answer, which another request of it would only repeat. */
  #answered: string | null = null;
  /** The identity of the request the core is working on. */
  #asked: string | null = null;
  #generation = 0;
  /** The picture shown is an SVG rather than a raster of the PDF. */
  #shownSvg = false;
  /** Counts the renders begun, so that only the newest goes on past reading the preamble. */
  #tickets = 0;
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
    const requested = [context.project(), context.root(), body].join("\0");
    if (requested === this.#requested) return;
    this.#requested = requested;
    this.#last = { body, context };
    if (picture?.body === body && errors.length === 0 && picture.identity.startsWith(requested)) {
      this.#keepShown(body, context);
      return;
    }
    this.#schedule(body, context, picture === null && errors.length === 0 ? 0 : RENDER_DELAY_MS);
  }

  /**
   * Back at the text shown: a render of another text, waiting or running, is of no use. Its late
   * answer is dropped, and the core is asked for the shown text in the same slot, which ends the
   * other run at once (a picture that loops would hold TeX until its time limit) and is answered
   * from the core's cache.
   */
  #keepShown(body: string, context: RenderContext): void {
    const waiting = this.#timer !== null;
    if (waiting) clearTimeout(this.#timer!);
    this.#timer = null;
    const running = this.#asked !== null;
    if (!waiting && !running && !this.state.updating) return;
    ++this.#generation;
    ++this.#tickets;
    this.#asked = null;
    this.state.updating = false;
    this.#notify();
    if (running) void this.#supersede(body, context);
  }

  async #supersede(body: string, context: RenderContext): Promise<void> {
    const project = context.project();
    const root = context.root();
    if (!project || !root) return;
    const preamble = await context.rootText();
    const engine = chooseEngine(preamble);
    // Only the end of the other run is wanted: the picture shown stays whatever this answers.
    await snippetService
      .render({ project, root, engine, slot: this.key, preamble, body })
      .catch(() => undefined);
  }

  /** Renders again if the main file's preamble or engine changed since. */
  recheck(): void {
    if (this.#last) this.#schedule(this.#last.body, this.#last.context, RENDER_DELAY_MS, false);
  }

  #schedule(body: string, context: RenderContext, delay: number, showUpdating = true): void {
    if (showUpdating) {
      this.state.updating = true;
      this.#notify();
    }
    if (this.#timer !== null) clearTimeout(this.#timer);
    this.#timer = setTimeout(() => {
      this.#timer = null;
      void this.#render(body, context);
    }, delay);
  }

  async #render(body: string, context: RenderContext): Promise<void> {
    const ticket = ++this.#tickets;
    const project = context.project();
    const root = context.root();
    if (!project || !root) {
      ++this.#generation;
      return this.#fail([preambleError(NO_MAIN_FILE)]);
    }
    let generation = this.#generation;
    try {
      const preamble = await context.rootText();
      if (ticket !== this.#tickets) return;
      const engine = chooseEngine(preamble);
      const identity = [project, root, body, engine, preambleOf(preamble)].join("\0");
      if (identity === this.#answered || identity === this.#asked) {
        if (identity === this.#answered && this.state.updating) {
          this.state.updating = false;
          this.#notify();
        }
        return;
      }
      if (!this.state.updating) {
        this.state.updating = true;
        this.#notify();
      }
      generation = ++this.#generation;
      this.#asked = identity;
      const answer = await snippetService
        .render({ project, root, engine, slot: this.key, preamble, body })
        .finally(() => {
          if (this.#asked === identity) this.#asked = null;
        });
      if (generation !== this.#generation) return;
      if (answer.status === "cancelled") {
        // Overtaken by a request that this page didn't make, so no answer follows.
        this.state.updating = false;
        return this.#notify();
      }
      // A run stopped at its time limit may get through another time, on a less busy computer.
      if (answer.status !== "unavailable" && !answer.timedOut) this.#answered = identity;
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
      this.state.picture = { address, marks: answer.marks, body, size, identity };
      if (address && size) storeSize(body, size);
      Object.assign(this.state, { errors: [], updating: false, unavailable: false });
      setTimeout(() => release(previous), RELEASE_DELAY_MS[this.#shownSvg ? "svg" : "raster"]);
      this.#shownSvg = Boolean(answer.svg);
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

/** What of the main file a picture is built with. */
function preambleOf(text: string): string {
  const begin = text.indexOf("\\begin{document}");
  return begin < 0 ? text : text.slice(0, begin);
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

/** Each picture renders again if the main file's preamble changed. */
export function recheckPictures(): void {
  for (const slot of slots.values()) slot.recheck();
}

/** The rendering of the picture that `key` stands for. */
export function pictureSlot(key: string): Slot {
  return slots.remember(key, () => new Slot(key));
}

export type { Slot };
