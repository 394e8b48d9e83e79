import { readdirSync, readFileSync } from "node:fs";

/** A process and all below it, whichever of their threads started them. */
export function processTree(pid: number): number[] {
  const children = readdirSync(`/proc/${pid}/task`).flatMap(
    (thread) => readFileSync(`/proc/${pid}/task/${thread}/children`, "utf8").match(/\d+/g) ?? [],
  );
  return [pid, ...children.flatMap((child) => processTree(Number(child)))];
}

/** The proportional set size of a process and all below it. Throws when one ends meanwhile. */
export function megabytesUsed(pid: number): number {
  const kilobytes = processTree(pid).map((member) =>
    Number(/^Pss:\s+(\d+)/m.exec(readFileSync(`/proc/${member}/smaps_rollup`, "utf8"))?.[1] ?? 0),
  );
  return kilobytes.reduce((sum, size) => sum + size) / 1024;
}
