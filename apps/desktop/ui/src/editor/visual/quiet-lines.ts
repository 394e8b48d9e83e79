/**
 * Blocks mode's quieter lines: a line of bare markup fades, a blank line gets less height, and a
 * comment line of nothing but dashes or stars becomes a thin rule, or nothing when one is above.
 * Away from the cursor, such a comment behind text goes, and a comment's words lose their frame.
 */
import type { EditorSelection, Range as Placed, Text } from "@codemirror/state";
import { Decoration } from "@codemirror/view";
import { element } from "@/kit/element";
import { commentCore } from "@/latex/scan/comments";
import type { VisualItem } from "@/latex/visual/items";
import { widget } from "../inline/widget";
import { touches } from "./selection-reach";

const QUIET = Decoration.line({ class: "cm-blocks-quiet-line" });
const BLANK = Decoration.line({ class: "cm-blocks-blank-line" });
const BLANK_TEXT = Decoration.mark({ class: "cm-blocks-blank-text" });
const RULE = Decoration.line({ class: "cm-blocks-rule-line" });
const FOLD = Decoration.line({ class: "cm-blocks-fold-line" });
const COMMENT_LINE = Decoration.line({ class: "cm-blocks-comment-line" });
const SIGN = Decoration.mark({ class: "cm-blocks-comment-sign" });
const HIDDEN = Decoration.replace({});
const ONE_BLANK = Decoration.replace({
  widget: widget(["comment-blank"], () => element("span", "cm-blocks-comment-gap", " ")),
});

/** A run of blanks within a comment's words, shown as one blank as in text. */
const CORE_GAP = /(?: [ \t]+|\t[ \t]*)/g;

/** The items that quiet a line: markup that Blocks mode shows small. */
function isMarkup(item: VisualItem): boolean {
  return item.kind === "layout" || item.kind === "label" || item.kind === "command";
}

/** Whether every non-blank character of `from`..`to` lies in one of `ranges`, sorted by start. */
function covered(doc: Text, from: number, to: number, ranges: readonly VisualItem[]): boolean {
  let at = from;
  for (const range of ranges) {
    const gap = doc.sliceString(at, Math.max(at, range.from));
    if (/\S/.test(gap)) return false;
    at = Math.max(at, range.to);
    if (at >= to) return true;
  }
  return !/\S/.test(doc.sliceString(at, to));
}

/** Whether the item is a comment: one with words, or one that the walk left as an empty glyph. */
function isComment(doc: Text, item: VisualItem): boolean {
  if (item.kind === "comment") return true;
  return item.kind === "glyph" && !item.text && doc.sliceString(item.from, item.from + 1) === "%";
}

/**
 * Hides a comment's frame: a comment of signs and dashes alone behind text, with the blanks
 * before it; else the run between its signs and its words, down to one blank, and what follows
 * its words. Runs of blanks among its words show as one.
 */
function quietComment(doc: Text, line: { from: number; text: string }, item: VisualItem) {
  const { signTo, coreFrom, coreTo } = commentCore(doc.sliceString(item.from, item.to));
  const placed: Placed<Decoration>[] = [];
  const before = line.text.slice(0, item.from - line.from);
  if (coreFrom === coreTo) {
    if (before.trim())
      placed.push(HIDDEN.range(item.from - (before.length - before.trimEnd().length), item.to));
    return placed;
  }
  const gap = doc.sliceString(item.from + signTo, item.from + coreFrom);
  if (gap && gap !== " ") placed.push(ONE_BLANK.range(item.from + signTo, item.from + coreFrom));
  const core = doc.sliceString(item.from + coreFrom, item.from + coreTo);
  for (const run of core.matchAll(CORE_GAP)) {
    const at = item.from + coreFrom + run.index;
    placed.push(ONE_BLANK.range(at, at + run[0].length));
  }
  if (item.from + coreTo < item.to) placed.push(HIDDEN.range(item.from + coreTo, item.to));
  return placed;
}

/** The line decorations of the lines from `from` to `to`, whose items are `items`. */
export function quietLines(
  doc: Text,
  selection: EditorSelection,
  items: readonly VisualItem[],
  { from, to }: { from: number; to: number },
): Placed<Decoration>[] {
  const placed: Placed<Decoration>[] = [];
  let index = 0;
  let ruleAbove = false;
  for (let position = from; position <= to;) {
    const line = doc.lineAt(position);
    position = line.to + 1;
    while (index < items.length && items[index].to < line.from) index++;
    const own: VisualItem[] = [];
    // Markup that runs over lines, such as a setup command's arguments, quiets each of them.
    const markup: VisualItem[] = [];
    for (let at = index; at < items.length && items[at].from <= line.to; at++) {
      if (items[at].from >= line.from) own.push(items[at]);
      if (items[at].to >= line.from && isMarkup(items[at])) markup.push(items[at]);
    }
    const isTouched = touches(selection, line.from, line.to);
    const rule = own.find((item) => item.kind === "comment" && item.line && !item.text);
    const isRule = rule !== undefined && rule.to >= line.to;
    if (!line.text.trim()) {
      if (!isTouched) placed.push(BLANK.range(line.from));
      if (!isTouched && line.to > line.from) placed.push(BLANK_TEXT.range(line.from, line.to));
    } else if (isRule && !isTouched) {
      placed.push((ruleAbove ? FOLD : RULE).range(line.from));
      placed.push(HIDDEN.range(line.from, line.to));
    } else {
      if (markup.length > 0 && covered(doc, line.from, line.to, markup))
        placed.push(QUIET.range(line.from));
      if (own.some((item) => item.kind === "comment" && item.line))
        placed.push(COMMENT_LINE.range(line.from));
      for (const item of own) {
        if (!isComment(doc, item)) continue;
        if (!isTouched) placed.push(...quietComment(doc, line, item));
        const signs = /^%+/.exec(doc.sliceString(item.from, item.to))?.[0].length ?? 0;
        if (item.kind === "comment") placed.push(SIGN.range(item.from, item.from + signs));
      }
    }
    ruleAbove = isRule;
  }
  return placed;
}
