import { call } from "./call";
import { emit, listen, type Unlisten, type WindowLabel } from "./events";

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
};
