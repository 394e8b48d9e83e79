import katex from "katex";
import "katex/dist/katex.min.css";

export interface MathStyle {
  /** Display style, on a line of its own. */
  display?: boolean;
  /** The project's macros, from `\name` to its definition. */
  macros?: Readonly<Record<string, string>>;
  /** Text to show in place of a formula with a mistake. Without it, mistakes are drawn in red. */
  fallback?: string;
}

const CACHE_SIZE = 600;
const cache = new Map<string, string | null>();

function render(latex: string, { display, macros, fallback }: MathStyle): string | null {
  try {
    return katex.renderToString(latex, {
      displayMode: display,
      // `\gdef` writes into the macros, which would leak from one formula into the next.
      macros: { ...macros },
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
  let html = cache.get(key);
  if (html === undefined) {
    html = render(latex, style);
    if (cache.size >= CACHE_SIZE) cache.delete(cache.keys().next().value as string);
    cache.set(key, html);
  }
  return html;
}
