import { HighlightStyle } from "@codemirror/language";
import type { Extension } from "@codemirror/state";
import { EditorView } from "@codemirror/view";
import type { NodeType } from "@lezer/common";
import { tags } from "@lezer/highlight";
import { latexLanguage } from "./language";
import { viewportHighlighting } from "./viewport-highlighting";

const text = EditorView.theme({
  "&": { height: "100%", color: "var(--ink)", fontSize: "var(--text-body)" },
  "&.cm-focused": { outline: "none" },
  ".cm-scroller": {
    padding: "var(--space-5) var(--space-6) 0",
    fontFamily: "var(--font-text)",
    lineHeight: "var(--leading-body)",
    scrollbarGutter: "stable both-edges",
  },
  ".cm-content": {
    maxWidth: "var(--column-width)",
    minWidth: "0",
    margin: "0 auto",
    padding: "0 0 40vh",
    caretColor: "var(--accent)",
    WebkitUserSelect: "text",
  },
  ".cm-line": { padding: "0", transition: "opacity var(--duration-slow) var(--ease-out)" },
  ".cm-dimmed": { opacity: "var(--dim-opacity)" },
  ".cm-cursor, .cm-dropCursor": { borderLeft: "2px solid var(--accent)", marginLeft: "-1px" },
  ".cm-selectionBackground, &.cm-focused > .cm-scroller > .cm-selectionLayer .cm-selectionBackground":
    { background: "var(--accent-soft)" },
  "&.cm-nested": { height: "auto" },
  "&.cm-nested .cm-scroller": { padding: "0", overflow: "visible", scrollbarGutter: "auto" },
  "&.cm-nested .cm-content": { maxWidth: "none", padding: "0" },
  // The outer editor's focus rules would also light up the cursors of the editors inside it.
  "&.cm-nested:not(.cm-focused) > .cm-scroller > .cm-layer": { display: "none" },
  ".cm-include-fallback": { color: "var(--mute)", font: "var(--text-ui) var(--font-ui)" },
  ".cm-heading": { fontWeight: "600" },
  ".cm-emph": { fontStyle: "italic" },
  ".cm-strong": { fontWeight: "600" },
  ".cm-mathEnvironment": { color: "var(--accent)" },
  ".cm-algorithmKeyword": { color: "var(--code-keyword)", fontWeight: "500" },
});

const wavy = (colour: string) => ({
  padding: "0",
  backgroundImage: "none",
  textDecoration: "underline",
  textDecorationStyle: "wavy",
  textDecorationColor: colour,
  textUnderlineOffset: "5px",
});

const problems = EditorView.theme({
  ".cm-lintRange-error": wavy("var(--err)"),
  ".cm-lintRange-warning": wavy("var(--accent)"),
  ".cm-lintRange-info": wavy("var(--line)"),
  ".cm-tooltip": {
    border: "1px solid var(--line)",
    borderRadius: "var(--radius-lg)",
    background: "var(--panel)",
    boxShadow: "var(--shadow-pop)",
    font: "var(--text-ui) / var(--leading-ui) var(--font-ui)",
  },
  ".cm-tooltip-lint": { maxWidth: "420px" },
  ".cm-diagnostic": { padding: "var(--space-2) var(--space-3)", borderLeft: "none" },
  ".cm-diagnosticAction": {
    display: "block",
    margin: "var(--space-2) 0 0",
    padding: "3px var(--space-2)",
    borderRadius: "var(--radius)",
    background: "var(--accent-fill)",
    color: "var(--on-accent)",
    fontWeight: "500",
  },
});

const latexColours = [
  {
    tag: [tags.tagName, tags.keyword, tags.brace, tags.operator, tags.processingInstruction],
    color: "var(--mute)",
  },
  { tag: tags.className, color: "var(--ink)", fontWeight: "500" },
  { tag: tags.special(tags.string), color: "var(--accent)" },
  { tag: tags.comment, color: "var(--mute)", fontStyle: "italic" },
  { tag: tags.monospace, color: "var(--ink)" },
  { tag: tags.invalid, color: "var(--err)" },
];

const listingColours = HighlightStyle.define([
  { tag: [tags.keyword, tags.bool], color: "var(--code-keyword)" },
  { tag: [tags.string, tags.regexp], color: "var(--code-string)" },
  { tag: [tags.number, tags.unit, tags.escape], color: "var(--code-number)" },
  {
    tag: [tags.function(tags.variableName), tags.function(tags.propertyName), tags.macroName],
    color: "var(--code-function)",
  },
  { tag: [tags.typeName, tags.className, tags.namespace], color: "var(--code-type)" },
  { tag: [tags.propertyName, tags.labelName], color: "var(--ink)" },
  { tag: [tags.comment, tags.meta], color: "var(--code-comment)", fontStyle: "italic" },
  { tag: [tags.operator, tags.punctuation], color: "var(--mute)" },
  { tag: tags.invalid, color: "var(--err)" },
]);

/** The look that all modes share. A feature styles what it draws itself. */
export function editorTheme(): Extension {
  const { language } = latexLanguage();
  const latex = HighlightStyle.define(latexColours, { scope: language });
  const listings = { style: listingColours.style, scope: (top: NodeType) => !latex.scope?.(top) };
  return [
    text,
    problems,
    viewportHighlighting([latex, listings]),
    [latex.module, listingColours.module].flatMap((module) =>
      module ? [EditorView.styleModule.of(module)] : [],
    ),
  ];
}
