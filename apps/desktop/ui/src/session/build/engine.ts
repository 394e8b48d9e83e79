import type { Engine } from "@/bridge/build";
import { findBeginDocument, readPackages } from "@/latex/scan/document";
import { Scanner } from "@/latex/scan/scanner";

const MAGIC_COMMENT =
  /^%[ \t]*![ \t]*TeX[ \t]+(?:TS-)?program[ \t]*=[ \t]*((?:pdf|xe|lua)latex)\b/im;
const UNICODE_PACKAGES = new Set(["fontspec", "unicode-math", "polyglossia"]);
const BEGIN_DOCUMENT = "\\begin{document}";

/** The engine that a root file names in a magic comment, or else the one its packages need. */
export function chooseEngine(rootText: string): Engine {
  const named = MAGIC_COMMENT.exec(rootText)?.[1];
  if (named) return named.toLowerCase() as Engine;
  const needsUnicode = readPackages(preambleOf(rootText)).some(({ name }) =>
    UNICODE_PACKAGES.has(name),
  );
  return needsUnicode ? "lualatex" : "pdflatex";
}

/**
 * The text before `\begin{document}`, or all of it when the document never begins. Every build
 * asks, and scanning a long body too took milliseconds: the body is scanned only when the first
 * `\begin{document}` written out is not the one that counts, say because it is commented out.
 */
function preambleOf(text: string): string {
  const begin = text.indexOf(BEGIN_DOCUMENT);
  const lineEnd = begin < 0 ? -1 : text.indexOf("\n", begin);
  const head = lineEnd < 0 ? text : text.slice(0, lineEnd);
  const found =
    findBeginDocument(new Scanner(head)) ??
    (head === text ? null : findBeginDocument(new Scanner(text)));
  return text.slice(0, found?.from ?? text.length);
}
