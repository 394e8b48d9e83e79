import { failureText } from "@/bridge/failure";
import type { OnInstallerLine } from "@/bridge/toolchain";

export type InstallerStatus = "idle" | "running" | "done" | "failed";

/** The progress of installing TeX or some of its packages. */
export class Installer {
  status = $state<InstallerStatus>("idle");
  /** The last line that the installing program printed. */
  line = $state<string | null>(null);
  error = $state<string | null>(null);

  /** Answers whether `install` succeeded; it isn't run while another installation is. */
  async start(install: (onLine: OnInstallerLine) => Promise<void>): Promise<boolean> {
    if (this.status === "running") return false;
    this.reset();
    this.status = "running";
    try {
      await install((line) => (this.line = line));
      this.status = "done";
      return true;
    } catch (error) {
      this.error = failureText(error);
      this.status = "failed";
      return false;
    }
  }

  /** Forgets a finished installation. */
  reset(): void {
    if (this.status === "running") return;
    this.status = "idle";
    this.line = null;
    this.error = null;
  }
}
