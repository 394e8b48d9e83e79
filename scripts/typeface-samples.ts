// Usage: tsx scripts/typeface-samples.ts
// Typesets one sample line in each typeface of the Document panel, with that typeface's own
// packages, and writes the pictures beside the panel. Needs TeX Live's extra fonts.
import { execFileSync } from "node:child_process";
import { copyFileSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { usePackageLine } from "../apps/desktop/ui/src/latex/preamble/packages";
import { TYPEFACES } from "../apps/desktop/ui/src/latex/presets/typefaces";

const OUTPUT = "apps/desktop/ui/src/panels/document/typefaces";
const SAMPLE = String.raw`Quick zephyrs blow, vexing daft Jim \(\sum_{k=1}^{n} x_k^2\)`;

for (const face of TYPEFACES) {
  const folder = mkdtempSync(join(tmpdir(), `typeface-${face.value}-`));
  try {
    const source = [
      String.raw`\documentclass[border=3pt,12pt]{standalone}`,
      String.raw`\usepackage[T1]{fontenc}`,
      ...face.packages.map(({ name, options }) => usePackageLine(name, options)),
      ...face.lines,
      String.raw`\begin{document}`,
      SAMPLE,
      String.raw`\end{document}`,
    ].join("\n");
    writeFileSync(join(folder, "sample.tex"), `${source}\n`);
    execFileSync("pdflatex", ["-interaction=nonstopmode", "-halt-on-error", "sample.tex"], {
      cwd: folder,
      stdio: "pipe",
    });
    execFileSync("pdftoppm", ["-png", "-r", "180", "-singlefile", "sample.pdf", "sample"], {
      cwd: folder,
    });
    copyFileSync(join(folder, "sample.png"), join(OUTPUT, `${face.value}.png`));
    console.log(`${face.value}: typeset`);
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}
