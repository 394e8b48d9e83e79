import { collapseSpace } from "./characters";

const MARKUP = /[\\{}~]/;

/** What a fragment reads as without its commands and braces; arguments and escaped characters stay. */
export function plainText(latex: string): string {
  if (!MARKUP.test(latex)) return collapseSpace(latex);
  const text = latex.replace(
    /\\[a-zA-Z@]+(?:\*(?=\{))?|\\([^])|[{}~]/g,
    (token, escaped?: string) => (token === "~" || escaped === "\\" ? " " : (escaped ?? "")),
  );
  return collapseSpace(text);
}

const SPELLED_OUT = new Map([
  ["\\", "\\textbackslash{}"],
  ["~", "\\textasciitilde{}"],
  ["^", "\\textasciicircum{}"],
]);

/** The LaTeX that prints `text` as it is. */
export function escapeText(text: string): string {
  return text.replace(/[\\~^&%$#_{}]/g, (special) => SPELLED_OUT.get(special) ?? `\\${special}`);
}
