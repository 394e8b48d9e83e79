import { readFileSync } from "node:fs";
import { processTree } from "../../tests/e2e/harness/processes";

/** The proportional set size of a process and all below it. Throws when one ends meanwhile. */
export function megabytesUsed(pid: number): number {
  const kilobytes = processTree(pid).map((member) =>
    Number(/^Pss:\s+(\d+)/m.exec(readFileSync(`/proc/${member}/smaps_rollup`, "utf8"))?.[1] ?? 0),
  );
  return kilobytes.reduce((sum, size) => sum + size) / 1024;
}
