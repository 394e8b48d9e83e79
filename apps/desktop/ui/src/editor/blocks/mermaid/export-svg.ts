/**
 * A drawing made ready for the core's PDF converter, which reads no style sheets' custom
 * properties: every `var(...)` resolved, and the style declarations it can't use turned into
 * attributes or dropped.
 */

const MAX_DEPTH = 8;
const DROPPED = new Set(["max-width", "height", "direction", "text-transform"]);
const STYLE = /(\s)style="([^"]*)"/g;

interface Declaration {
  name: string;
  value: string;
}

function declarations(style: string): Declaration[] {
  const found: Declaration[] = [];
  let depth = 0;
  let start = 0;
  const take = (end: number) => {
    const part = style.slice(start, end);
    const colon = part.indexOf(":");
    if (colon > 0)
      found.push({ name: part.slice(0, colon).trim(), value: part.slice(colon + 1).trim() });
  };
  for (let index = 0; index < style.length; index++) {
    const character = style[index];
    if (character === "(") depth++;
    else if (character === ")") depth = Math.max(0, depth - 1);
    else if (character === ";" && depth === 0) {
      take(index);
      start = index + 1;
    }
  }
  take(style.length);
  return found;
}

/** The end of the parenthesis opened just before `from`. */
function closing(text: string, from: number): number {
  let depth = 1;
  for (let index = from; index < text.length; index++) {
    if (text[index] === "(") depth++;
    else if (text[index] === ")" && --depth === 0) return index;
  }
  return -1;
}

/** `value` with each `var(--name, fallback)` replaced by the property's value or the fallback. */
export function resolveVariables(
  value: string,
  properties: ReadonlyMap<string, string>,
  depth = 0,
): string {
  if (depth >= MAX_DEPTH || !value.includes("var(")) return value;
  let result = "";
  let rest = value;
  for (let start = rest.indexOf("var("); start >= 0; start = rest.indexOf("var(")) {
    const end = closing(rest, start + 4);
    if (end < 0) break;
    const inside = rest.slice(start + 4, end);
    const comma = inside.indexOf(",");
    const name = (comma < 0 ? inside : inside.slice(0, comma)).trim();
    const fallback = comma < 0 ? "" : inside.slice(comma + 1).trim();
    const known = properties.get(name);
    const replacement = known ?? fallback;
    result += rest.slice(0, start) + resolveVariables(replacement, properties, depth + 1);
    rest = rest.slice(end + 1);
  }
  return result + rest;
}

function escapeAttribute(value: string): string {
  return value.replace(/&/g, "&amp;").replace(/"/g, "&quot;").replace(/</g, "&lt;");
}

/** Prepares `svg` for export, with `theme`'s custom properties winning over the drawing's own. */
export function prepareForExport(svg: string, theme: Record<string, string>, font: string): string {
  const properties = new Map<string, string>();
  for (const [, , style] of svg.matchAll(STYLE)) {
    for (const { name, value } of declarations(style)) {
      if (name.startsWith("--") && !properties.has(name)) properties.set(name, value);
    }
  }
  for (const [name, value] of Object.entries(theme)) properties.set(name, value);
  const resolve = (value: string) => resolveVariables(value, properties);

  let prepared = svg.replace(STYLE, (_whole, blank: string, style: string, offset: number) => {
    const tag = svg.slice(svg.lastIndexOf("<", offset), svg.indexOf(">", offset));
    const kept: string[] = [];
    const attributes: string[] = [];
    for (const { name, value } of declarations(style)) {
      const resolved = resolve(value);
      if (name.startsWith("--") || DROPPED.has(name)) continue;
      if (name === "rx" || name === "ry") {
        if (!new RegExp(`\\s${name}=`).test(tag)) {
          attributes.push(`${name}="${escapeAttribute(resolved)}"`);
        }
      } else if (name === "font") {
        const size = /(\d+(?:\.\d+)?)px/.exec(resolved);
        if (size) kept.push(`font-size:${size[1]}px`);
      } else kept.push(`${name}:${resolved}`);
    }
    const style_ = kept.length > 0 ? [`style="${kept.join(";")}"`] : [];
    const added = [...attributes, ...style_];
    return added.length > 0 ? `${blank}${added.join(" ")}` : "";
  });
  prepared = prepared.replace(
    /(\s[\w:-]+)="([^"]*var\([^"]*)"/g,
    (_whole, name: string, value: string) =>
      name.trim() === "style" ? _whole : `${name}="${resolve(value)}"`,
  );
  return prepared.replace(/<svg\b([^>]*)>/, (whole, attributes: string) =>
    /\sfont-family=/.test(attributes)
      ? whole
      : `<svg${attributes} font-family="${escapeAttribute(font)}">`,
  );
}
