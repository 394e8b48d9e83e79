import katex from "katex";
import "katex/dist/katex.min.css";
import { BoundedCache } from "@/latex/scan/bounded-cache";

export interface MathStyle {
  /** Display style, on a line of its own. */
  display?: boolean;
  /** The project's macros, from `\name` to its definition. */
  macros?: Readonly<Record<string, string>>;
  /** Text to show in place of a formula with a mistake. Without it, mistakes are drawn in red. */
  fallback?: string;
}

const cache = new BoundedCache<string, string | null>(600);

interface Expander {
  mode: string;
  popToken(): { text: string };
}

const ESCAPED = new Set("{}#$%&_");

/** `\string\name` prints the name with its backslash, which the typesetter doesn't know of itself. */
function string(expander: Expander): string {
  const { text } = expander.popToken();
  const slash = expander.mode === "math" ? "\\backslash " : "\\textbackslash{}";
  if (!text.startsWith("\\") || text.length === 1) return ESCAPED.has(text) ? `\\${text}` : text;
  const name = text.slice(1);
  if (/^[a-zA-Z@]/.test(name)) return slash + name;
  return slash + (name === "\\" ? slash : ESCAPED.has(name) ? `\\${name}` : name);
}

/**
 * The text font switches of LaTeX that the typesetter lacks, as the nearest it has, so that a
 * document's text macros used in a formula draw its text. Small capitals and weights back to
 * medium are drawn as they stand.
 */
const TEXT_FONTS: Record<string, string> = {
  "\\normalfont": "\\rm",
  "\\rmfamily": "\\rm",
  "\\upshape": "\\rm",
  "\\sffamily": "\\sf",
  "\\ttfamily": "\\tt",
  "\\itshape": "\\it",
  "\\slshape": "\\it",
  "\\em": "\\it",
  "\\bfseries": "\\bf",
  "\\mdseries": "",
  "\\scshape": "",
  "\\selectfont": "",
  "\\textsl": "\\textit",
  "\\textsc": "\\textnormal",
};

function render(latex: string, { display, macros, fallback }: MathStyle): string | null {
  try {
    return katex.renderToString(latex, {
      displayMode: display,
      // `\gdef` writes into the macros, which would leak from one formula into the next.
      macros: { ...TEXT_FONTS, "\\string": string as (expander: object) => string, ...macros },
      throwOnError: fallback !== undefined,
      errorColor: "var(--err)",
      output: "html",
      strict: false,
      trust: false,
    });
  } catch {
    // Half-typed formulas are the rule in an editor; the caller shows text for them.
    return null;
  }
}

/** The formula as markup that is safe to put into the page, or null if it cannot be typeset. */
export function typeset(latex: string, style: MathStyle): string | null {
  const key = JSON.stringify([latex, !!style.display, style.fallback !== undefined, style.macros]);
  return cache.remember(key, () => render(latex, style));
}
