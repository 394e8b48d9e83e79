import { spawn } from "node:child_process";
import { waitFor } from "./wait";

/** A program in a process group of its own, with its output kept. */
export class Child {
  /** Standard output and standard error so far. */
  output = "";
  readonly pid: number;
  /** The exit code; null when a signal ended the program. */
  readonly exited: Promise<number | null>;
  private ended = false;

  constructor(
    private readonly program: string,
    args: string[],
    env: NodeJS.ProcessEnv,
    /** Written to the program, whose input is then closed. */
    input?: string,
  ) {
    const stdin = input === undefined ? "ignore" : "pipe";
    const child = spawn(program, args, { env, detached: true, stdio: [stdin, "pipe", "pipe"] });
    child.stdin?.end(input);
    this.exited = new Promise((resolve) => child.once("exit", resolve).once("error", resolve));
    if (child.pid === undefined) throw new Error(`Could not start ${program}`);
    this.pid = child.pid;
    for (const stream of [child.stdout, child.stderr]) {
      stream?.setEncoding("utf8").on("data", (text: string) => (this.output += text));
    }
    child.once("exit", () => (this.ended = true));
    // A run that is interrupted must not leave the group behind.
    process.setMaxListeners(0).once("exit", () => this.running && this.signalGroup("SIGKILL"));
  }

  get running(): boolean {
    return !this.ended;
  }

  /** Waits until the output holds `pattern`, and answers the matching text. */
  printed(pattern: RegExp): Promise<string> {
    return waitFor(`${this.program} to print ${pattern}`, () => pattern.exec(this.output)?.[0]);
  }

  /** Ends the program and whatever it started in its group. */
  async stop(signal: NodeJS.Signals = "SIGKILL"): Promise<void> {
    this.signalGroup(signal);
    await this.exited;
  }

  private signalGroup(signal: NodeJS.Signals): void {
    try {
      process.kill(-this.pid, signal);
    } catch {
      // The whole group has ended already.
    }
  }
}
