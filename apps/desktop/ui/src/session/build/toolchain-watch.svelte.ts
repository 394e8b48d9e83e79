import { toolchainService, type Toolchain } from "@/bridge/toolchain";

const POLL_MS = 5000;

/** Knows which TeX this computer has, and keeps looking for as long as it has none. */
export class ToolchainWatch {
  /** Null until the core has answered. */
  current = $state.raw<Toolchain | null>(null);
  readonly #onFound: () => void;
  #poll: ReturnType<typeof setTimeout> | undefined;
  #disposed = false;

  /** `onFound` runs when TeX turns up by itself, as after an installation in a terminal. */
  constructor(onFound: () => void) {
    this.#onFound = onFound;
  }

  get missing(): boolean {
    return this.current?.texLive === null && !this.current.tectonic;
  }

  async refresh(): Promise<void> {
    // A build reports for itself what is wrong with TeX, so the last description may stand.
    this.current = await toolchainService.describe().catch(() => this.current);
    clearTimeout(this.#poll);
    if (this.missing && !this.#disposed) this.#poll = setTimeout(() => this.#lookAgain(), POLL_MS);
  }

  dispose(): void {
    this.#disposed = true;
    clearTimeout(this.#poll);
  }

  async #lookAgain(): Promise<void> {
    await this.refresh();
    if (!this.missing) this.#onFound();
  }
}
