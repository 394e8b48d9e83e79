/** Which features the editor has. A new feature is one function, and one line here. */
import { closeBrackets, closeBracketsKeymap } from "@codemirror/autocomplete";
import { defaultKeymap, history, historyKeymap } from "@codemirror/commands";
import type { Extension } from "@codemirror/state";
import { drawSelection, EditorView, keymap } from "@codemirror/view";
import { extensionOf } from "@/latex/scan/paths";
import type { EditorMode } from "@/settings/editor-modes";
import { bibliographyCards } from "./bibliography/bib-file";
import { blockEditing } from "./blocks/blocks";
import { blockChoices } from "./blocks/choices";
import { pageHeader } from "./blocks/header/page-header";
import { bodySelection } from "./blocks/header/select-body";
import { preambleState } from "./blocks/header/visibility";
import { inactiveBanner } from "./blocks/inactive-banner";
import { blockGutter } from "./blocks/menu/gutter";
import { slashInserts } from "./blocks/slash-inserts";
import { caretRest } from "./caret-rest";
import { editorHost, fileSetup, type FileSetup } from "./context";
import { flashHighlight } from "./flash";
import { includeKeys } from "./includes/keys";
import { bibliographyBlock } from "./inline/bibliography-region";
import { footnotePopover } from "./inline/footnote-popover";
import { macroPopover } from "./inline/macro-popover";
import { referencePopover, revealSource } from "./inline/reference-popover";
import { trackedChanges } from "./review";
import { dollarInput } from "./source/dollar-input";
import { environmentNameSync } from "./source/environment-name-sync";
import { mountFindBar } from "./source/find/find-bar.svelte";
import { findPanel } from "./source/find/panel";
import { latexLanguage } from "./source/language";
import { marginClick } from "./source/margin-click";
import { slashHost, slashMenu } from "./slash/slash-menu";
import { sourceMarking } from "./source/source-marks";
import { documentTexts } from "./source/syntax";
import { editorTheme } from "./source/theme";
import { completion } from "./source/completion";
import { definitionClick } from "./source/definition";
import snippets from "@/latex/snippets.json";
import { problemWidgets } from "./problem-widgets";
import { spelling } from "./spelling/layer";
import { typingReports } from "./typing";
import { inlineDrawing } from "./visual/inline-drawing";
import "./visual/inline.css";

/** How a file is drawn: by its mode, or as cards for a `.bib` file in a rich mode. */
export type Presentation = EditorMode | "bibliography";

export function presentationOf({ path, mode }: FileSetup): Presentation {
  return mode !== "source" && extensionOf(path) === "bib" ? "bibliography" : mode;
}

/** The features of every file in every mode. */
export function commonFeatures(): Extension {
  return [
    documentTexts,
    history(),
    drawSelection(),
    caretRest(),
    includeKeys(),
    keymap.of([...closeBracketsKeymap, ...defaultKeymap, ...historyKeymap]),
    typingReports(),
    EditorView.lineWrapping,
    EditorView.contentAttributes.of({
      spellcheck: "false",
      autocapitalize: "off",
      "aria-label": "Document source",
    }),
    environmentNameSync,
    closeBrackets(),
    marginClick,
    flashHighlight(),
    findPanel(mountFindBar),
    // Ahead of completion, whose keys would otherwise take Escape and Enter from the open menu.
    slashMenu(),
    // The snippets that completion offers are in the insert menu too, after the blocks.
    slashHost.of({ snippets: () => snippets }),
    definitionClick,
    blockChoices,
    sourceMarking,
    preambleState,
    editorTheme(),
  ];
}

/**
 * The features that come and go with the mode. One that several modes share is made once, so
 * that it keeps its state through a switch between them.
 */
export function modeFeatures(): Record<Presentation, Extension> {
  const dollars = dollarInput();
  // The cards of a .bib file read it themselves; a syntax tree of it would be parsed for nothing.
  const language = latexLanguage();
  // Nor do the cards take typing in the editor, or hold prose: completion and spell checking
  // would only follow each key typed in a card, and the first key typed would wait for them.
  const typing = [
    completion(snippets),
    spelling((state) =>
      // Only documents have prose; a .bib, .sty or .cls file is data and code.
      extensionOf(state.facet(fileSetup).path) === "tex"
        ? (state.facet(editorHost)?.shell.spelling?.() ?? null)
        : null,
    ),
  ];
  const rich = [
    blockEditing(),
    pageHeader(),
    bodySelection(),
    blockGutter(),
    inactiveBanner(),
    bibliographyBlock(),
    trackedChanges(),
    referencePopover({
      reveal: revealSource,
      references: (state) => state.facet(editorHost)?.shell.references,
    }),
    footnotePopover(),
    macroPopover(),
    problemWidgets(),
  ];
  return {
    source: [typing, language, dollars],
    blocks: [typing, language, rich, dollars, inlineDrawing("blocks"), slashInserts],
    visual: [typing, language, rich, inlineDrawing("visual"), slashInserts],
    bibliography: [bibliographyCards()],
  };
}
