import { execFile } from "node:child_process";
import { mkdtempSync, readdirSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { promisify } from "node:util";
import { REPOSITORY } from "../tests/e2e/harness/paths";
import type { Figure } from "./runner/figure";

const run = promisify(execFile);

/** The packages that scripts/package makes, as a user downloads them. */
export default async function* (): AsyncIterable<Figure> {
  const out = mkdtempSync(join(tmpdir(), "orvu-package-"));
  try {
    await run(join(REPOSITORY, "scripts/package"), ["--out", out], {
      cwd: REPOSITORY,
      maxBuffer: 64 << 20,
    });
    for (const [kind, ending] of [
      ["the .deb", ".deb"],
      ["the .tar.gz", ".tar.gz"],
    ]) {
      const file = readdirSync(out).find((name) => name.endsWith(ending));
      if (!file) throw new Error(`scripts/package made no ${ending}`);
      yield {
        name: `size of ${kind} package`,
        value: statSync(join(out, file)).size / 1e6,
        unit: "MB",
        target: 20,
      };
    }
  } finally {
    rmSync(out, { recursive: true, force: true });
  }
}
