import { failureText } from "@/bridge/failure";
import type { PandocProgress, PandocStatus } from "@/bridge/pandoc";

export type PandocPhase = "loading" | "ready" | "downloading" | "unpacking" | "done" | "error";

export interface InstallerServices {
  status(): Promise<PandocStatus>;
  /** Answers null when the download was cancelled. */
  install(onProgress: (progress: PandocProgress) => void): Promise<PandocStatus | null>;
  cancel(): Promise<unknown>;
  onInstalled(status: PandocStatus): void;
}

const PINNED_VERSION = "3.12.1";
export const PANDOC_HOME = "https://pandoc.org";
export const RELEASES = "https://github.com/jgm/pandoc/releases";
const INTRO =
  "Pandoc fills in Pandoc templates and converts documents to and from Word, Markdown, HTML and EPUB.";

/** Millions of bytes with one decimal. */
const megabytes = (bytes: number) => (bytes / 1e6).toFixed(1);

/** The Pandoc download dialog's state: the status, one download at a time, and its progress. */
export class PandocInstaller {
  phase = $state<PandocPhase>("loading");
  status = $state.raw<PandocStatus | null>(null);
  progress = $state<PandocProgress>({ done: 0, total: 0 });
  error = $state<string | null>(null);
  cancelled = $state(false);

  readonly #services: InstallerServices;

  constructor(services: InstallerServices) {
    this.#services = services;
  }

  get version(): string {
    return this.status?.version ?? PINNED_VERSION;
  }

  get unsupported(): boolean {
    return this.status !== null && this.status.downloadBytes === null && !this.status.installed;
  }

  get running(): boolean {
    return this.phase === "downloading" || this.phase === "unpacking";
  }

  get title(): string {
    return this.phase === "done" ? "Pandoc is ready" : "Download Pandoc";
  }

  get lede(): string {
    const installed = this.status?.installed;
    if (this.phase === "done" && installed) {
      return installed.origin === "orvu"
        ? `Pandoc ${installed.version} is installed in Orvu's own folder. Orvu uses it for Pandoc templates, imports and exports. You can remove it in Settings, under Building.`
        : `Orvu uses the Pandoc ${installed.version} already installed at ${installed.path}, so there's nothing to download.`;
    }
    if (this.unsupported) {
      return `${INTRO} Orvu has no Pandoc download for this computer. Install Pandoc 3 from ${PANDOC_HOME} and Orvu finds it.`;
    }
    const bytes = this.status?.downloadBytes;
    const size = bytes ? ` (about ${Math.round(bytes / 1e6)} MB)` : "";
    return `${INTRO} Orvu downloads Pandoc ${this.version} from GitHub${size} and keeps it in its own folder.`;
  }

  /** The received share, 0 to 100. */
  get percent(): number {
    const { done, total } = this.progress;
    return total > 0 ? Math.min(done / total, 1) * 100 : 0;
  }

  get progressText(): string {
    return `${megabytes(this.progress.done)} of ${megabytes(this.progress.total)} MB`;
  }

  async load(): Promise<void> {
    this.phase = "loading";
    try {
      this.status = await this.#services.status();
      this.phase = this.status.installed ? "done" : "ready";
    } catch (failure) {
      this.error = failureText(failure);
      this.phase = "error";
    }
  }

  async download(): Promise<void> {
    if (this.running || this.unsupported || this.phase === "loading") return;
    this.phase = "downloading";
    this.error = null;
    this.cancelled = false;
    this.progress = { done: 0, total: this.status?.downloadBytes ?? 0 };
    try {
      const installed = await this.#services.install((progress) => {
        this.progress = progress;
        if (progress.total > 0 && progress.done >= progress.total) this.phase = "unpacking";
      });
      if (installed === null) {
        this.cancelled = true;
        this.phase = "ready";
      } else {
        this.status = installed;
        this.phase = "done";
        this.#services.onInstalled(installed);
      }
    } catch (failure) {
      this.error = failureText(failure);
      this.phase = "error";
    }
  }

  /** Stops a running download; answers whether there was one, else the dialog may close. */
  stop(): boolean {
    if (!this.running) return false;
    void this.#services.cancel();
    return true;
  }
}
