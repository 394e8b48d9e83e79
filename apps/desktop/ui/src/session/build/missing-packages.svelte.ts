import { toolchainService, type MissingPackages } from "@/bridge/toolchain";
import { Installer } from "./installer.svelte";
import { missingPackageFiles, type BuildProblem } from "./problem";

/** Finds out which packages hold the files that a build missed, and installs them on request. */
export class MissingPackagesPrompt {
  /** What to install for the last build; null when there is nothing to offer. */
  advice = $state.raw<MissingPackages | null>(null);
  readonly installer = new Installer();
  readonly #onInstalled: () => void;
  #files: string[] = [];

  constructor(onInstalled: () => void) {
    this.#onInstalled = onInstalled;
  }

  async update(problems: readonly BuildProblem[]): Promise<void> {
    const files = missingPackageFiles(problems);
    if (files.join() === this.#files.join()) return;
    this.#files = files;
    this.advice = null;
    this.installer.reset();
    if (files.length === 0) return;
    // Without advice the problem list still names the missing file.
    const advice = await toolchainService.missingPackages(files).catch(() => null);
    if (files === this.#files) this.advice = advice;
  }

  async install(): Promise<void> {
    const installed = await this.installer.start((onLine) =>
      toolchainService.installMissing(this.#files, onLine),
    );
    if (installed) this.#onInstalled();
  }
}
