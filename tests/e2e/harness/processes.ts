import { readdirSync, readFileSync } from "node:fs";

/** A process and all below it, whichever of their threads started them. A process or thread that
 * ends during the walk has nothing below it. */
export function processTree(pid: number): number[] {
  const childrenOf = (thread: string) => {
    try {
      return readFileSync(`/proc/${pid}/task/${thread}/children`, "utf8").match(/\d+/g) ?? [];
    } catch {
      // The thread has ended.
      return [];
    }
  };
  let threads: string[] = [];
  try {
    threads = readdirSync(`/proc/${pid}/task`);
  } catch {
    // The process has ended.
  }
  const children = threads.flatMap(childrenOf);
  return [pid, ...children.flatMap((child) => processTree(Number(child)))];
}

/** Whether a process still runs. One that has ended but was not reaped yet counts as gone. */
export function isRunning(pid: number): boolean {
  try {
    return !/^\d+ \(.*\) Z /.test(readFileSync(`/proc/${pid}/stat`, "utf8"));
  } catch {
    return false;
  }
}

/** The processes below `pid` whose command line holds `program`, and not `unless`. */
export function runsOf(pid: number, program: string, unless?: string): number[] {
  return processTree(pid).filter((child) => {
    try {
      const line = readFileSync(`/proc/${child}/cmdline`, "utf8");
      return line.includes(program) && !(unless !== undefined && line.includes(unless));
    } catch {
      return false;
    }
  });
}
