import { call } from "./call";
import { emit, emitTo, listen, type Unlisten, type WindowLabel } from "./events";

declare global {
  /** Set by the shell in the research window before the page's scripts run. */
  var __ORVU_RESEARCH__: unknown;
}

export interface ResearchWindowTarget {
  project: string;
  title: string;
  space: "project" | "library";
}

/** What the research window shows, or null in the main window. */
export function researchWindowTarget(): ResearchWindowTarget | null {
  const target = globalThis.__ORVU_RESEARCH__;
  if (typeof target !== "object" || target === null) return null;
  const { project, title, space } = target as Record<string, unknown>;
  if (typeof project !== "string") return null;
  return {
    project,
    title: typeof title === "string" ? title : "Research",
    space: space === "library" ? "library" : "project",
  };
}

export interface ResearchChanged {
  project: string;
  origin: WindowLabel;
  what: "cards" | "layout";
}

export interface CiteRequest {
  project: string;
  id: string;
  /** The card is in the library. */
  library: boolean;
}

export interface CiteAnswer {
  project: string;
  id: string;
  key: string | null;
  inserted: boolean;
  message: string | null;
}

/** How long the main window may take to write the research window's pending saves. */
const FLUSH_LIMIT_MS = 5000;

export const researchWindowService = {
  popOut: (project: string, title: string, space: "project" | "library") =>
    call("research_pop_out", { project, title, space }),
  focusMain: () => call("research_focus_main"),
  close: () => call("research_close_window"),
  /** Tells both windows that a space changed; a failure only means the other one isn't there. */
  changed: (change: ResearchChanged) => emit("research://changed", change).catch(() => {}),
  onChanged: (handler: (change: ResearchChanged) => void): Unlisten =>
    listen<ResearchChanged>("research://changed", handler),
  onReturned: (handler: () => void): Unlisten => listen("research://returned", handler),
  /** The capture shortcut was pressed, or another window asks for the capture dialog. */
  onCapture: (handler: () => void): Unlisten => listen("research://capture", handler),
  cite: (request: CiteRequest) => emitTo("main", "research://cite", request),
  onCite: (handler: (request: CiteRequest) => void): Unlisten =>
    listen<CiteRequest>("research://cite", handler),
  answerCite: (answer: CiteAnswer) => emitTo("research", "research://cited", answer),
  onCited: (handler: (answer: CiteAnswer) => void): Unlisten =>
    listen<CiteAnswer>("research://cited", handler),
  /** Has the research window write its pending saves; gives up after a few seconds. */
  flushOther: () =>
    new Promise<void>((resolve) => {
      const stop = listen("research://flushed", () => done());
      const timer = setTimeout(() => done(), FLUSH_LIMIT_MS);
      const done = () => {
        stop();
        clearTimeout(timer);
        resolve();
      };
      void emitTo("research", "research://flush");
    }),
  onFlush: (handler: () => Promise<void>): Unlisten =>
    listen(
      "research://flush",
      () => void handler().finally(() => emitTo("main", "research://flushed")),
    ),
};
