import type { Extension } from "@codemirror/state";
import { isMathBlock } from "@/latex/blocks/math-blocks";
import { formulaDrawing } from "../equation/edit-equation";
import { claimedNodes, drawnSpans } from "../inline/spans";
import { cellBinding } from "../tables/cell-binding";
import { blockKeys } from "./block-keys";
import { blockField, blockPainter, renderingOf } from "./field";
import { leadingBlanks } from "./leading-blanks";
import { lineMarks } from "./line-marks";
import { markdownTable } from "./markdown-table";
import { paintBlock } from "./painters";
import { typingShortcuts } from "./typing-shortcuts";
import { mathBlockDrawing } from "./painters/math";
import { editDiagramKey } from "./tikz/edit-diagram-key";
import "./styles/blocks.css";
import "./styles/text-blocks.css";
import "./styles/figures.css";
import "./styles/structure.css";

/** Draws the document's structures as blocks, in both rich modes. Needs `blockChoices` and `preambleState`. */
export function blockEditing(): Extension {
  return [
    lineMarks,
    blockPainter.of(paintBlock),
    blockField,
    drawnSpans.of((state) => renderingOf(state).hidden),
    claimedNodes.of(isMathBlock),
    leadingBlanks(),
    markdownTable,
    editDiagramKey,
    cellBinding,
    formulaDrawing.of(mathBlockDrawing),
    typingShortcuts,
    blockKeys(),
  ];
}
