import type { MathStyle, typeset } from "./typesetter";

export type { MathStyle };

let typesetter: typeof typeset | null = null;

/** What each element was last asked to show while the typesetter was still loading. */
const waiting = new Map<HTMLElement, { latex: string; style: MathStyle }>();

/** Loads the typesetter, which is too large to be part of the start. Later drawings are instant. */
export async function loadTypesetter(): Promise<void> {
  typesetter ??= (await import("./typesetter")).typeset;
  for (const [element, { latex, style }] of waiting) drawMath(element, latex, style);
  waiting.clear();
}

/**
 * Makes the typeset formula the content of `element`: the only place where text from a document
 * turns into markup. Until the typesetter has loaded, and for a formula that it cannot draw, the
 * element shows `style.fallback` or the source.
 */
export function drawMath(element: HTMLElement, latex: string, style: MathStyle = {}): void {
  const html = typesetter?.(latex, style);
  if (html) element.innerHTML = html;
  else element.textContent = style.fallback ?? latex;

  if (typesetter) return;
  if (waiting.size === 0) void loadTypesetter();
  waiting.set(element, { latex, style });
}
