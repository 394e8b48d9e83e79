import { call } from "./call";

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

export interface PandocProgress {
  done: number;
  total: number;
}

export const pandocService = {
  /** Downloads Pandoc into Orvu's own folder; null when cancelled. */
  install: () => call<PandocStatus | null>("pandoc_install"),
  cancelInstall: () => call("pandoc_cancel"),
  status: () => call<PandocStatus>("pandoc_status"),
  /** Removes Orvu's own copy and answers what is left. */
  remove: () => call<PandocStatus>("pandoc_remove"),
};
