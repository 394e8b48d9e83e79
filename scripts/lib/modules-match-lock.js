// Exits with 0 when node_modules holds every library of the lock file, in the locked version.
import { existsSync, readFileSync } from "node:fs";

const read = (path) => (existsSync(path) ? JSON.parse(readFileSync(path, "utf8")) : undefined);

const matches = Object.entries(read("package-lock.json").packages)
  .filter(([folder]) => folder !== "")
  .every(([folder, locked]) => {
    const installed = read(`${folder}/package.json`);
    return installed ? installed.version === locked.version : locked.optional;
  });

process.exit(matches ? 0 : 1);
