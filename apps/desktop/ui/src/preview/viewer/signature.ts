import type { PDFPageProxy } from "pdfjs-dist";
import { TextDigest } from "@/latex/scan/hash";

/** pdf.js starts the names of a document's objects with a number of that document. */
const DOCUMENT_PREFIX = /g_d\d+_/g;
const FONT_TRAITS = [
  "bbox",
  "fontMatrix",
  "fallbackName",
  "bold",
  "italic",
  "black",
  "vertical",
  "missingFile",
];

/**
 * A digest that is equal for two pages exactly when they look the same, even in different PDFs.
 * Null for a page with images or gradients, whose operations name them without describing them.
 *
 * A page's operations written out run to hundreds of kilobytes, and a rebuild compares several
 * pages, so they are digested one by one instead of being kept as one text; the operator list is
 * let go once read, since painting asks for one of its own.
 */
export async function pageSignature(page: PDFPageProxy): Promise<string | null> {
  try {
    return await describePage(page);
  } finally {
    page.cleanup();
  }
}

async function describePage(page: PDFPageProxy): Promise<string | null> {
  const { OPS } = await import("@/kit/pdf/renderer");
  const { fnArray: operations, argsArray: operands } = await page.getOperatorList();
  const opaque = new Set(
    Object.entries(OPS).flatMap(([name, code]) => (/Image|^shadingFill/.test(name) ? [code] : [])),
  );
  const fontNames = new Set<string>();
  for (const [index, operation] of operations.entries()) {
    if (opaque.has(operation) || operands[index]?.[0] === "Shading") return null;
    if (operation === OPS.setFont) fontNames.add(operands[index][0]);
  }
  const fonts = await Promise.all([...fontNames].map((name) => fontTraits(page, name)));

  // Each piece is a JSON array, which ends where it ends, so the pieces can't run together.
  const digest = new TextDigest();
  const add = (value: unknown) =>
    digest.add(JSON.stringify(value, withoutFontSlots).replace(DOCUMENT_PREFIX, ""));
  add([page.view, page.rotate, page.userUnit, fonts]);
  for (const [index, operation] of operations.entries()) add([operation, operands[index]]);
  return digest.hex();
}

async function fontTraits(page: PDFPageProxy, name: string): Promise<unknown[]> {
  const font = await new Promise<Record<string, unknown> | null>((resolve) =>
    page.commonObjs.get(name, resolve),
  );
  return FONT_TRAITS.map((trait) => font?.[trait]);
}

/** A glyph's slot in an embedded font moves whenever any page uses a new letter. */
function withoutFontSlots(key: string, value: unknown): unknown {
  return key === "fontChar" ? undefined : value;
}
