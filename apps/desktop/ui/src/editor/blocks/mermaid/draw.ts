/** Mermaid text to SVG, in Orvu's diagram theme. Mermaid loads on first use. */
import { prepareForExport } from "./export-svg";
import { DIAGRAM_THEME, mermaidThemeVariables, themeProperties } from "./theme";

export type Drawn =
  | { ok: true; svg: string; width: number; height: number }
  | { ok: false; line: number | null; column: number | null; message: string };

const EMPTY = "The diagram is empty.";
const UNKNOWN_TYPE =
  "Mermaid doesn't know this diagram type. Start with a type such as flowchart or sequenceDiagram.";
const UNREADABLE = "Mermaid can't read this line. Check for a missing bracket, arrow or quote.";
const PADDING = 8;

let loaded: Promise<typeof import("mermaid").default> | null = null;

function mermaid() {
  loaded ??= import("mermaid").then(({ default: library }) => {
    library.initialize({
      startOnLoad: false,
      // Strict keeps scripts and click handlers out; the links it leaves are removed below.
      securityLevel: "strict",
      theme: "base",
      themeVariables: mermaidThemeVariables(),
      fontFamily: DIAGRAM_THEME.font,
      flowchart: { padding: PADDING },
    });
    return library;
  });
  return loaded;
}

let drawings = 0;

/** Links inside a drawing would lead out of Orvu. */
export function withoutLinks(svg: string): string {
  return svg.replace(/\s(?:xlink:)?href\s*=\s*("[^"]*"|'[^']*')/g, "");
}

/** A renderer failure in Orvu's words, keeping where it lies. */
export function problemOf(error: unknown): Extract<Drawn, { ok: false }> {
  const failure = (error ?? {}) as {
    code?: unknown;
    line?: unknown;
    column?: unknown;
    shortMessage?: unknown;
    message?: unknown;
  };
  const place = (value: unknown) => (typeof value === "number" && value > 0 ? value : null);
  const isRenderer = typeof failure.code === "string";
  const where = isRenderer
    ? { line: place(failure.line), column: place(failure.column) }
    : { line: null, column: null };
  if (failure.code === "UNSUPPORTED_DIAGRAM") return { ok: false, ...where, message: UNKNOWN_TYPE };
  const text = String(failure.shortMessage ?? failure.message ?? error ?? "");
  const first = text.split("\n")[0].trim();
  if (!isRenderer) return { ok: false, ...where, message: first || UNREADABLE };
  if (first === "" || /^Parse error on line \d/.test(first)) {
    return { ok: false, ...where, message: UNREADABLE };
  }
  return { ok: false, ...where, message: first.replace(/\s+on line \d+:?\s*$/, "") };
}

/**
 * Draws `text`. For `forExport`, the drawing holds plain values in place of custom properties,
 * which the PDF converter can't resolve.
 */
export async function drawDiagram(
  text: string,
  forExport = false,
  idPrefix = "orvu",
): Promise<Drawn> {
  if (!text.trim()) return { ok: false, line: null, column: null, message: EMPTY };
  const library = await mermaid();
  try {
    const config = forExport ? { output: { cssVariables: false } } : {};
    const drawn = await library.render(`${idPrefix}-${++drawings}`, text, { config });
    const svg = withoutLinks(drawn.svg);
    return {
      ok: true,
      svg: forExport ? prepareForExport(svg, themeProperties(), DIAGRAM_THEME.font) : svg,
      width: drawn.width,
      height: drawn.height,
    };
  } catch (error) {
    return problemOf(error);
  }
}
