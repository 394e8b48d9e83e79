import { execFile } from "node:child_process";
import { mkdtempSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { promisify } from "node:util";
import { BUILD, REPOSITORY } from "../tests/e2e/harness/paths";
import type { Figure } from "./runner/figure";

const run = promisify(execFile);

/**
 * The archive that scripts/package makes holds the stripped program, its desktop entry and icons;
 * the .deb holds the same, compressed harder.
 */
export default async function* (): AsyncIterable<Figure> {
  const folder = mkdtempSync(join(tmpdir(), "orvu-package-"));
  try {
    await run("mkdir", ["-p", join(folder, "orvu")]);
    await run("strip", ["-o", join(folder, "orvu/orvu"), join(BUILD, "orvu")]);
    await run("cp", ["-r", join(REPOSITORY, "apps/desktop/packaging"), join(folder, "orvu/share")]);
    await run("tar", ["-C", folder, "-czf", join(folder, "orvu.tar.gz"), "orvu"]);
    yield {
      name: "size of the .tar.gz package",
      value: statSync(join(folder, "orvu.tar.gz")).size / 1e6,
      unit: "MB",
      target: 20,
    };
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}
