import { execFile } from "node:child_process";
import { chmodSync } from "node:fs";
import { join } from "node:path";
import { promisify } from "node:util";
import type { Home } from "./home";
import { EXECUTABLE } from "./paths";

const run = promisify(execFile);

/**
 * Makes `folder` read-only for this program, also when the tests run as root, whom no mode stops:
 * then it is mounted over with a read-only view of itself. Answers what undoes it.
 */
export async function makeReadOnly(folder: string): Promise<() => Promise<void>> {
  if (process.getuid?.() !== 0) {
    chmodSync(folder, 0o555);
    return async () => chmodSync(folder, 0o755);
  }
  await run("mount", ["--bind", folder, folder]);
  await run("mount", ["-o", "remount,ro,bind", folder]);
  // Lazily, since the program still runs from there.
  return async () => void (await run("umount", ["--lazy", folder]));
}

/**
 * A program that starts Orvu on a project folder of `size` bytes, in a file system of its own,
 * without the rights of root: the folder is copied into a memory file system that a mount
 * namespace of the program alone lays over it. Answers the reason where the system allows no
 * user namespaces.
 */
export async function onSmallDisk(home: Home, size: number): Promise<string | { refused: string }> {
  try {
    await run("unshare", ["--user", "--map-root-user", "--mount", "true"]);
  } catch (failure) {
    return { refused: `this system allows no user namespaces: ${String(failure)}` };
  }
  // Orvu's arguments are "--automation" and the folder, then any others.
  const script = [
    'folder="$2"',
    'seed=$(mktemp -d) && cp -a "$folder/." "$seed" &&',
    `mount -t tmpfs -o size=${size} small "$folder" && cp -a "$seed/." "$folder" &&`,
    `rm -rf "$seed" && exec ${EXECUTABLE} "$@"`,
  ].join(" ");
  const launcher = home.write({
    ".small-disk.sh": `#!/bin/sh\nexec unshare --user --map-root-user --mount sh -c '${script}' orvu "$@"\n`,
  });
  chmodSync(join(launcher, ".small-disk.sh"), 0o755);
  return join(launcher, ".small-disk.sh");
}

/** Where a path of the program's own mount namespace lies for this process. */
export const seenBy = (pid: number, path: string) => `/proc/${pid}/root${path}`;
