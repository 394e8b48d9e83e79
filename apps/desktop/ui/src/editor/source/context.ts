import type { EditorState } from "@codemirror/state";
import type { SyntaxNode } from "@lezer/common";
import { nameSet } from "@/latex/scan/characters";
import { verbatimEnvironmentAt } from "@/latex/scan/verbatim";
import { FORMULA_ENVIRONMENTS } from "@/latex/syntax/formulas";
import { contentOf, environmentName, unstarred } from "@/latex/syntax/nodes";
import { CITATION_COMMANDS, INCLUDE_COMMANDS, REFERENCE_COMMANDS } from "@/latex/syntax/vocabulary";
import { nodesAround } from "./syntax";

export type PositionContext = "comment" | "verbatim" | "math" | "argument" | "text";

const MATH_ENVIRONMENTS = new Set([
  ...FORMULA_ENVIRONMENTS.keys(),
  ...nameSet("dmath split aligned gathered cases"),
]);

/** The commands whose arguments are names, paths or code rather than prose. */
const NAMING_COMMANDS = new Set([
  ...CITATION_COMMANDS,
  ...REFERENCE_COMMANDS,
  ...INCLUDE_COMMANDS,
  ...nameSet(`label nocite url href path includegraphics includesvg bibliography bibliographystyle
    addbibresource usepackage RequirePackage documentclass newcommand renewcommand providecommand
    newenvironment renewenvironment DeclareMathOperator graphicspath hypersetup texttt lstinline
    begin end`),
]);

const COMMAND_BEFORE_GROUP = /\\([a-zA-Z]+)\*?(?:[ \t]*\[[^\]]*\])*[ \t]*$/;
const LONGEST_HEAD = 400;

function isNamingArgument(state: EditorState, group: SyntaxNode): boolean {
  const before = state.sliceDoc(Math.max(0, group.from - LONGEST_HEAD), group.from);
  return NAMING_COMMANDS.has(COMMAND_BEFORE_GROUP.exec(before)?.[1] ?? "");
}

function inContent(node: SyntaxNode, position: number): boolean {
  const { from, to } = contentOf(node);
  return from <= position && position <= to;
}

function isUnclosedVerbatim(state: EditorState, { from, to }: SyntaxNode): boolean {
  return verbatimEnvironmentAt(state.sliceDoc(from, to), 0)?.contentTo === to - from;
}

function contextOf(state: EditorState, node: SyntaxNode, position: number): PositionContext | null {
  switch (node.name) {
    case "Comment":
      return "comment";
    case "VerbCommand":
    case "VerbatimEnvironment":
      return position < node.to || isUnclosedVerbatim(state, node) ? "verbatim" : null;
    case "InlineMath":
    case "DisplayMath":
      return inContent(node, position) ? "math" : null;
    case "Environment":
      return MATH_ENVIRONMENTS.has(unstarred(environmentName(state.doc, node))) &&
        inContent(node, position)
        ? "math"
        : null;
    case "EnvNameGroup":
      return inContent(node, position) ? "argument" : null;
    case "Group":
      return inContent(node, position) && isNamingArgument(state, node) ? "argument" : null;
    default:
      return null;
  }
}

/** What a character typed at `position` would be part of. */
export function positionContext(state: EditorState, position: number): PositionContext {
  for (const node of nodesAround(state, position, -1)) {
    const context = contextOf(state, node, position);
    if (context) return context;
  }
  return "text";
}
