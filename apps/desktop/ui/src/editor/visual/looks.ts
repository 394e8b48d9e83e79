/** The classes and inline styles by which the rich modes show text styles and headings. */
import type { DeclaredStyle, WrapStyle } from "@/latex/visual/items";
import { styleClass } from "../inline/draw-nodes";

export function headingClasses(level: number, mode: "blocks" | "visual"): string {
  const classes = `cm-rendered-heading cm-rendered-heading-${level}`;
  return mode === "visual" ? `${classes} cm-visual-heading` : classes;
}

/** The class of a wrapped text's style; empty for plain text. */
export function wrapClass(style: WrapStyle, mode: "blocks" | "visual"): string {
  if (mode === "visual") return styleClass(style);
  return style === "plain" || style === "macro" ? "" : `cm-rendered-${style}`;
}

/** The size of a declared factor as Blocks mode draws it: larger sizes grow by half as much. */
function blocksSize(size: number): string[] {
  if (size < 1) return [`font-size: ${size}em`];
  const factor = 1 + (size - 1) * 0.5;
  return [`font-size: ${factor.toFixed(2)}em`, "letter-spacing: -0.03em", "line-height: 1.3"];
}

/** The inline style of a declared size and font, as each rich mode scales them. */
export function declaredStyle(
  { size, bold, italic, family, caps }: DeclaredStyle,
  mode: "blocks" | "visual",
): string {
  const parts: string[] = [];
  if (size !== null && size !== 1 && mode === "blocks") parts.push(...blocksSize(size));
  else if (size !== null && size !== 1) {
    const factor = size >= 1 ? 1 + (size - 1) * 0.7 : 1 - (1 - size) * 0.7;
    parts.push(`font-size: calc(var(--text-body) * ${factor.toFixed(3)})`);
    if (factor > 1) parts.push("line-height: 1.25");
  }
  if (bold) parts.push("font-weight: 600");
  if (italic) parts.push("font-style: italic");
  if (family === "mono") parts.push("font-family: var(--font-text)");
  if (family === "sans") parts.push("font-family: var(--font-ui)");
  if (caps) parts.push("font-variant-caps: small-caps");
  return parts.join("; ");
}
