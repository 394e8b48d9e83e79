/** Mermaid text to SVG, in Orvu's diagram theme. Mermaid loads on first use. */
export type Drawn =
  | { ok: true; svg: string; width: number; height: number }
  | { ok: false; line: number | null; message: string };

const THEME = {
  background: "#ffffff",
  primaryColor: "#f4f3ef",
  secondaryColor: "#e7e5de",
  tertiaryColor: "#f4f3ef",
  primaryTextColor: "#1d1d1b",
  secondaryTextColor: "#5f5e58",
  primaryBorderColor: "#8a8880",
  lineColor: "#1d1d1b",
  textColor: "#1d1d1b",
  fontFamily: "Helvetica, Arial, 'Segoe UI', sans-serif",
};

const EMPTY = "The diagram is empty.";
const UNKNOWN_TYPE =
  "Mermaid doesn't know this diagram type. Start with a type such as flowchart or sequenceDiagram.";
const UNREADABLE = "Mermaid can't read this line. Check for a missing bracket, arrow or quote.";

let loaded: Promise<typeof import("mermaid").default> | null = null;

function mermaid() {
  loaded ??= import("mermaid").then(({ default: library }) => {
    library.initialize({
      startOnLoad: false,
      securityLevel: "strict",
      theme: "base",
      themeVariables: THEME,
      fontFamily: THEME.fontFamily,
    });
    return library;
  });
  return loaded;
}

let drawings = 0;

/** Links inside a drawing would lead out of Orvu. */
function withoutLinks(svg: string): string {
  return svg.replace(/\s(?:xlink:)?href\s*=\s*"[^"]*"/g, "");
}

/**
 * Draws `text`. For `forExport`, the drawing holds plain values in place of custom properties,
 * which the PDF converter can't resolve.
 */
export async function drawDiagram(text: string, forExport = false): Promise<Drawn> {
  if (!text.trim()) return { ok: false, line: null, message: EMPTY };
  const library = await mermaid();
  try {
    const config = forExport ? { output: { cssVariables: false } } : {};
    const drawn = await library.render(`orvu${++drawings}`, text, { config });
    return { ok: true, svg: withoutLinks(drawn.svg), width: drawn.width, height: drawn.height };
  } catch (error) {
    const failure = error as { code?: string; line?: number };
    if (failure.code === "UNSUPPORTED_DIAGRAM")
      return { ok: false, line: null, message: UNKNOWN_TYPE };
    return {
      ok: false,
      line: typeof failure.line === "number" ? failure.line : null,
      message: UNREADABLE,
    };
  }
}
