/** Who draws which blocks. The first painter of a family that takes a block draws it. */
import type { Block, BlockFamily } from "@/latex/blocks/block";
import { lineEnd } from "@/latex/scan/lines";
import { isChosen } from "./choices";
import type { Drawing, Painter } from "./drawing";
import { paintCaptioned } from "./painters/captioned";
import { paintCode } from "./painters/code";
import { paintColumns } from "./painters/columns";
import { paintComment } from "./painters/comment";
import { paintConditional } from "./painters/conditional";
import { paintContents } from "./painters/contents";
import { paintFigure, paintSubfigures } from "./painters/figure";
import { paintGlossary } from "./painters/glossary";
import { paintInclude } from "./painters/include";
import { paintList } from "./painters/list";
import { paintMath } from "./painters/math";
import { paintMermaid } from "./painters/mermaid";
import { paintPdf } from "./painters/pdf-card";
import { paintReferences } from "./painters/references";
import { paintScaffold } from "./painters/scaffold";
import { paintTable } from "./painters/table";
import { paintTheorem } from "./painters/theorem";
import { paintTikz } from "./painters/tikz";
import { paintCenter, paintLayout, paintQuote } from "./painters/wrappers";
import { ShowAsBlock } from "./widgets/show-button";

const PAINTERS: Record<BlockFamily, Painter[]> = {
  math: [paintMath],

  diagram: [paintTikz],

  figure: [paintMermaid, paintSubfigures, paintFigure, paintCaptioned],

  table: [paintTable, paintCaptioned],

  code: [paintCode],

  columns: [paintColumns],

  algorithm: [paintCaptioned],
  abstract: [paintCaptioned],
  theorem: [paintTheorem],
  list: [paintList],
  quote: [paintQuote],
  center: [paintCenter],
  layout: [paintLayout],
  acronym: [paintGlossary],
  references: [paintReferences],
  comment: [paintComment],
  conditional: [paintConditional],
  scaffold: [paintInclude, paintPdf, paintContents, paintScaffold],
};

/** Draws a block, or shows it as source: when asked to, and when no painter takes it. */
export function paintBlock(drawing: Drawing, block: Block, revealed: boolean): boolean {
  const asSource = isChosen(drawing.state, block, "source");
  const painters = asSource || revealed ? [] : PAINTERS[block.family];
  if (painters.some((paint) => drawing.attempt(() => paint(drawing, block)))) return true;
  drawing.keepBlanks(block);
  if (asSource) {
    drawing.styleLines(block, "cm-block-source");
    drawing.insert(lineEnd(drawing.text, block.from), new ShowAsBlock(null), 1);
  }
  return false;
}
