import table from "./declarations.json";
import type { DeclaredStyle, WrapStyle } from "./items";
import type { Rule, Scope, Walker } from "./walker";

/** What each size or font declaration changes. */
export const DECLARATIONS = new Map(Object.entries(table)) as ReadonlyMap<
  string,
  Partial<DeclaredStyle>
>;

/** The declarations that make a wrap of the group that they start, as in `{\bf …}`. */
export const GROUP_STYLES: ReadonlyMap<string, WrapStyle> = new Map(
  Object.entries({
    ...({ bf: "bold", bfseries: "bold", em: "italic", it: "italic", itshape: "italic" } as const),
    ...({
      tt: "mono",
      ttfamily: "mono",
      sc: "smallcaps",
      scshape: "smallcaps",
      sf: "sans",
      sffamily: "sans",
    } as const),
  }),
);

/**
 * Where Blocks mode reads a declaration otherwise: `\em` starts afresh as the other one-letter
 * declarations do, and typewriter type only leaves sans.
 */
const BLOCKS_DECLARATIONS: ReadonlyMap<string, Partial<DeclaredStyle>> = new Map([
  ...DECLARATIONS,
  ["em", { ...DECLARATIONS.get("it") }],
  ["tt", { ...DECLARATIONS.get("rm") }],
  ["ttfamily", { ...DECLARATIONS.get("rmfamily") }],
]);

const UNSTYLED: DeclaredStyle = {
  size: null,
  bold: false,
  italic: false,
  family: null,
  caps: false,
};

function paragraphEnd(text: string, position: number): number {
  const blankLine = /\n[ \t]*\n/g;
  blankLine.lastIndex = position;
  return blankLine.exec(text)?.index ?? text.length;
}

/** Hides `from`…`to` and styles the rest of the scope by the declarations `names`. */
export function declare(
  walker: Walker,
  from: number,
  to: number,
  names: string[],
  scope: Scope,
): number {
  const start = walker.hide(from, to);
  const previous = scope.declared && scope.declared.to > from ? scope.declared : null;
  const end = scope.end ?? previous?.to ?? paragraphEnd(walker.text, start);
  const read = (table: typeof DECLARATIONS, before: DeclaredStyle) =>
    names.reduce((style, name) => ({ ...style, ...table.get(name) }), before);
  const style = read(DECLARATIONS, previous?.style ?? UNSTYLED);
  const blocks = read(BLOCKS_DECLARATIONS, previous?.blocks ?? UNSTYLED);
  if (previous) previous.to = from;
  scope.declared = { kind: "style", from: start, to: end, style, blocks };
  walker.styles++;
  walker.add(scope.declared);
  return start;
}

/** The style that a group's leading declaration, as in `{\bf …}`, gives in Blocks mode. */
export function blocksGroupStyle(name: string): DeclaredStyle {
  return { ...UNSTYLED, ...BLOCKS_DECLARATIONS.get(name) };
}

export const declaration: Rule = (walker, { name, from, to }, scope) =>
  DECLARATIONS.has(name) ? declare(walker, from, to, [name], scope) : null;
