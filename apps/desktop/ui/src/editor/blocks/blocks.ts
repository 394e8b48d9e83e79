import type { Extension } from "@codemirror/state";
import { isMathBlock } from "@/latex/blocks/math-blocks";
import { formulaDrawing } from "../equation/edit-equation";
import { claimedNodes, drawnSpans } from "../inline/spans";
import { cellBinding } from "../tables/cell-binding";
import { blockCursor, editedCursor } from "./block-cursor";
import { blockKeys } from "./block-keys";
import { keepDocumentEnd } from "./document-end";
import { searchClear, searchReveal } from "../source/find/state";
import {
  blockField,
  blockPainter,
  renderingOf,
  revealedOf,
  revealBlocks,
  textPainter,
} from "./field";
import { drawHeadingNumbers } from "./painters/heading-numbers";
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

/** A search match in what a block hides shows that block as source until the cursor leaves it. */
const searchInBlocks = [
  searchReveal.of((state, match) => {
    const { hidden, blocks } = renderingOf(state);
    const starts = hidden
      .filter((range) => range.from <= match.to && range.to >= match.from)
      .map((range) => blocks[range.block].from);
    const revealed = revealedOf(state);
    const added = starts.filter(
      (start, index) => !revealed.includes(start) && starts.indexOf(start) === index,
    );
    return added.length > 0 ? [revealBlocks.of([...revealed, ...added])] : [];
  }),
  searchClear.of((view) => {
    if (revealedOf(view.state).length > 0) view.dispatch({ effects: revealBlocks.of([]) });
  }),
];

/** Draws the document's structures as blocks, in both rich modes. Needs `blockChoices` and `preambleState`. */
export function blockEditing(): Extension {
  return [
    lineMarks,
    blockPainter.of(paintBlock),
    textPainter.of(drawHeadingNumbers),
    blockField,
    searchInBlocks,
    drawnSpans.of((state) => renderingOf(state).hidden),
    claimedNodes.of(isMathBlock),
    leadingBlanks(),
    markdownTable,
    editDiagramKey,
    cellBinding,
    formulaDrawing.of(mathBlockDrawing),
    typingShortcuts,
    blockKeys(),
    blockCursor,
    editedCursor,
    keepDocumentEnd,
  ];
}
