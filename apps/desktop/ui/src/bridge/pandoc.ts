import { call } from "./call";
import { listenDuring } from "./events";

export interface FoundPandoc {
  path: string;
  version: string;
  /** Found on the system, or downloaded by Orvu into its own folder. */
  origin: "system" | "orvu";
}

export interface PandocStatus {
  /** What a conversion would run now. */
  installed: FoundPandoc | null;
  /** The version that a download would install. */
  version: string;
  /** The size of that download; null where there is none for this computer. */
  downloadBytes: number | null;
}

/** Bytes received of a download. */
export interface PandocProgress {
  done: number;
  total: number;
}

export const pandocService = {
  status: () => call<PandocStatus>("pandoc_status"),
  /** Downloads and installs Orvu's own copy; answers null when the download was cancelled. */
  install: (onProgress: (progress: PandocProgress) => void) =>
    listenDuring("pandoc://progress", onProgress, () =>
      call<PandocStatus | null>("pandoc_install"),
    ),
  cancel: () => call("pandoc_cancel"),
  /** Removes Orvu's own copy and answers what is left. */
  remove: () => call<PandocStatus>("pandoc_remove"),
};

/** Conversions fail with this prefix when there is no Pandoc, and the view offers the download. */
export const PANDOC_MISSING = "pandoc-missing:";
