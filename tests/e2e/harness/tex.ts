import { execFileSync } from "node:child_process";
import { mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

/** Runs pdflatex on a document in a folder of its own; throws with the log when it fails. */
export function buildDocument(text: string): void {
  const folder = mkdtempSync(join(tmpdir(), "orvu-build-"));
  writeFileSync(join(folder, "main.tex"), text);
  execFileSync("pdflatex", ["-interaction=nonstopmode", "-halt-on-error", "main.tex"], {
    cwd: folder,
    stdio: "pipe",
  });
}
