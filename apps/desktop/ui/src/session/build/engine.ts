import type { Engine } from "@/bridge/build";
import { findBeginDocument, readPackages } from "@/latex/scan/document";
import { Scanner } from "@/latex/scan/scanner";

const MAGIC_COMMENT =
  /^%[ \t]*![ \t]*TeX[ \t]+(?:TS-)?program[ \t]*=[ \t]*((?:pdf|xe|lua)latex)\b/im;
const UNICODE_PACKAGES = new Set(["fontspec", "unicode-math", "polyglossia"]);

/** The engine that a root file names in a magic comment, or else the one its packages need. */
export function chooseEngine(rootText: string): Engine {
  const named = MAGIC_COMMENT.exec(rootText)?.[1];
  if (named) return named.toLowerCase() as Engine;
  const scanner = new Scanner(rootText);
  const preamble = { from: 0, to: findBeginDocument(scanner)?.from ?? rootText.length };
  const needsUnicode = readPackages(scanner, preamble).some(({ name }) =>
    UNICODE_PACKAGES.has(name),
  );
  return needsUnicode ? "lualatex" : "pdflatex";
}
