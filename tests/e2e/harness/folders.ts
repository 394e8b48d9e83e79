import { execFile } from "node:child_process";
import { chmodSync } from "node:fs";
import { join } from "node:path";
import { promisify } from "node:util";
import type { Home } from "./home";
import { EXECUTABLE } from "./paths";

const run = promisify(execFile);

/**
 * Makes `folder` read-only for this program, also when the tests run as root, whom no mode stops:
 * then the folder is made immutable, so that nobody adds, renames or removes an entry there.
 * Answers what undoes it.
 */
export async function makeReadOnly(folder: string): Promise<() => Promise<void>> {
  if (process.getuid?.() !== 0) {
    chmodSync(folder, 0o555);
    return async () => chmodSync(folder, 0o755);
  }
  // A read-only mount would do as well, but a file that a warm TeX holds open keeps it busy.
  await run("chattr", ["+i", folder]);
  return async () => void (await run("chattr", ["-i", folder]));
}

/**
 * A program that starts Orvu on a project folder of `size` bytes, in a file system of its own,
 * without the rights of root: the folder is copied into a memory file system that a mount
 * namespace of the program alone lays over it. Its build folder stays outside. Answers the reason
 * where the system allows no user namespaces.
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
    // The builds stay on the large disk: space that they free would end the shortage by chance.
    'mkdir -p "$folder/.orvu" "$folder.builds" && mount --bind "$folder.builds" "$folder/.orvu" &&',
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
