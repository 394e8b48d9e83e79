/**
 * The bibliography that a layout preset writes between its marker comments, drawn as the list of
 * the cited works. The region stays whole: a press selects all of it, and Backspace or Delete
 * beside it selects it rather than eating into its markers.
 */
import { EditorSelection, EditorState, type Extension, StateField } from "@codemirror/state";
import { Decoration, type DecorationSet, EditorView } from "@codemirror/view";
import { findMarkedBlock } from "@/latex/generated-regions";
import type { Range } from "@/latex/scan/ranges";
import { projectData } from "../context";
import { documentText } from "../source/syntax";
import { referencesWidget } from "./references-block";

interface RegionState {
  region: Range | null;
  decorations: DecorationSet;
}

function regionOf(state: EditorState): Range | null {
  const block = findMarkedBlock(documentText(state), "BIBLIOGRAPHY");
  return block && { from: block.from, to: block.to };
}

function covers(state: EditorState, { from, to }: Range): boolean {
  return state.selection.ranges.some((range) => range.from <= from && range.to >= to);
}

function selectRegion(view: EditorView): void {
  const region = view.state.field(regionField).region;
  if (!region) return;
  view.dispatch({
    selection: EditorSelection.single(region.from, region.to),
    userEvent: "select.block",
  });
}

function compute(state: EditorState, region = regionOf(state)): RegionState {
  if (!region) return { region, decorations: Decoration.none };
  const widget = referencesWidget(state, {
    selected: covers(state, region),
    press: (view) => selectRegion(view),
  });
  const replace = Decoration.replace({ widget, block: true }).range(region.from, region.to);
  return { region, decorations: Decoration.set([replace]) };
}

const regionField = StateField.define<RegionState>({
  create: (state) => compute(state),
  update(value, transaction) {
    const { startState, state } = transaction;
    if (transaction.docChanged) return compute(state);
    const moved = transaction.selection !== undefined && value.region !== null;
    const changedList = startState.facet(projectData) !== state.facet(projectData);
    return moved || changedList ? compute(state, value.region) : value;
  },
  provide: (field) => [
    EditorView.decorations.from(field, (value) => value.decorations),
    EditorView.atomicRanges.of((view) => view.state.field(field).decorations),
  ],
});

/**
 * A deletion from an empty cursor that reaches the region, from beside it, selects the region
 * instead; a second press then deletes it whole.
 */
const keepWhole = EditorState.transactionFilter.of((transaction) => {
  const { startState, changes } = transaction;
  if (!transaction.isUserEvent("delete") || !startState.selection.main.empty) return transaction;
  const { region } = startState.field(regionField);
  if (!region) return transaction;
  let partly = false;
  changes.iterChangedRanges((from, to) => {
    const reaches = from <= region.to && to >= region.from;
    if (reaches && (from > region.from || to < region.to)) partly = true;
  });
  if (!partly) return transaction;
  return { selection: EditorSelection.single(region.from, region.to), userEvent: "select.block" };
});

/** Draws the generated bibliography region of a document as its references list. */
export function bibliographyBlock(): Extension {
  return [regionField, keepWhole];
}
