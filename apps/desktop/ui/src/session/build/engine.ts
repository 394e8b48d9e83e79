import type { Engine } from "@/bridge/build";
import { findBeginDocument, readPackages } from "@/latex/scan/document";

const MAGIC_COMMENT =
  /^%[ \t]*![ \t]*TeX[ \t]+(?:TS-)?program[ \t]*=[ \t]*((?:pdf|xe|lua)latex)\b/im;
const UNICODE_PACKAGES = new Set(["fontspec", "unicode-math", "polyglossia"]);

/** The engine that a root file names in a magic comment, or else the one its packages need. */
export function chooseEngine(rootText: string): Engine {
  const named = MAGIC_COMMENT.exec(rootText)?.[1];
  if (named) return named.toLowerCase() as Engine;
  const needsUnicode = readPackages(preambleOf(rootText)).some(({ name }) =>
    UNICODE_PACKAGES.has(name),
  );
  return needsUnicode ? "lualatex" : "pdflatex";
}

/** The text before `\begin{document}`, or all of it when the document never begins. */
function preambleOf(text: string): string {
  return text.slice(0, findBeginDocument(text)?.from ?? text.length);
}
