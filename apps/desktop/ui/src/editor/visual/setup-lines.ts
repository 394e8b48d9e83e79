/**
 * Blocks mode names a setup command such as `\hypersetup{…}` small, with what it sets. One whose
 * arguments run over several lines replaces its line breaks, which only a state field may draw,
 * so this field draws those; the inline layer draws the ones that keep to their line.
 */
import {
  EditorSelection,
  StateEffect,
  StateField,
  type EditorState,
  type Extension,
} from "@codemirror/state";
import { Decoration, EditorView, ViewPlugin, type DecorationSet } from "@codemirror/view";
import { element } from "@/kit/element";
import type { ItemOf, VisualItem } from "@/latex/visual/items";
import { widget } from "../inline/widget";
import { revealOnPress } from "./reveal-press";
import { touches } from "./selection-reach";
import { mapItem } from "./item-mapping";
import { itemsOf, visualItems } from "./visual-items";

export type SetupItem = ItemOf<"layout"> & { setup: { name: string; detail: string } };

export function isSetup(item: VisualItem): item is SetupItem {
  return item.kind === "layout" && item.setup !== undefined;
}

/** Whether the piece runs over a line break. */
export function spansLines(state: EditorState, { from, to }: { from: number; to: number }) {
  return state.sliceDoc(from, to).includes("\n");
}

/**
 * The label that stands for a setup command, `∙ markboth Tides and waves`: what it looks like, and
 * how it is drawn.
 */
export function setupLabel(state: EditorState, item: SetupItem) {
  const { name, detail } = item.setup;
  const source = state.sliceDoc(item.from, item.to).trim();
  const draw = (view: EditorView) => {
    const root = element("span", "cm-blocks-setup", `∙ ${name}`);
    if (detail) root.append(" ", element("span", "cm-blocks-setup-detail", detail));
    root.title = source;
    revealOnPress(view, root, item.to - item.from, 0);
    return root;
  };
  return { looks: ["setup", name, detail, source], draw };
}

const focusChanged = StateEffect.define<boolean>();

interface Setups {
  /** The setup commands over several lines, in the order of the text. */
  setups: readonly SetupItem[];
  /** Whether the editor has the focus; one without it, such as a file shown in place, shows no source. */
  focused: boolean;
  drawn: DecorationSet;
}

function setupsOf(state: EditorState): SetupItem[] {
  return itemsOf(state).filter((item) => isSetup(item) && spansLines(state, item)) as SetupItem[];
}

const NO_SELECTION = EditorSelection.single(-1);

function drawSetups(state: EditorState, setups: readonly SetupItem[], focused: boolean) {
  const selection = focused ? state.selection : NO_SELECTION;
  const drawn = setups
    .filter((item) => !touches(selection, item.from, item.to))
    .map((item) => {
      const { looks, draw } = setupLabel(state, item);
      return Decoration.replace({ widget: widget(looks, draw) }).range(item.from, item.to);
    });
  return Decoration.set(drawn);
}

const setupLines = StateField.define<Setups>({
  create(state) {
    const setups = setupsOf(state);
    return { setups, focused: false, drawn: drawSetups(state, setups, false) };
  },
  update(value, transaction) {
    const { state } = transaction;
    let { setups, focused } = value;
    for (const effect of transaction.effects) if (effect.is(focusChanged)) focused = effect.value;
    const itemsChanged =
      state.field(visualItems) !== transaction.startState.field(visualItems, false);
    // Typing that only moved the items moved these with them.
    if (itemsChanged && transaction.docChanged && state.field(visualItems).mapped)
      setups = setups.flatMap((item) => {
        const moved = mapItem(item, transaction.changes);
        return moved && isSetup(moved) ? [moved] : [];
      });
    else if (itemsChanged) setups = setupsOf(state);
    if (
      !itemsChanged &&
      !transaction.docChanged &&
      !transaction.selection &&
      focused === value.focused
    )
      return value;
    return { setups, focused, drawn: drawSetups(state, setups, focused) };
  },
  provide: (field) => [
    EditorView.decorations.from(field, (value) => value.drawn),
    EditorView.atomicRanges.of((view) => view.state.field(field).drawn),
  ],
});

/** Tells the field, once the view is drawn, when the view's focus is no longer what it holds. */
function followFocus(view: EditorView): void {
  queueMicrotask(() => {
    const field = view.state.field(setupLines, false);
    if (field && field.focused !== view.hasFocus)
      view.dispatch({ effects: focusChanged.of(view.hasFocus) });
  });
}

// The view tells of a change of focus only when it differs from the last one it told, which may
// have been before this field came, as after a change of mode; so the field asks the view itself.
const focusFollower = [
  ViewPlugin.define((view) => {
    followFocus(view);
    return { update: (update) => followFocus(update.view) };
  }),
  EditorView.domEventHandlers({
    focus: (_event, view) => followFocus(view),
    blur: (_event, view) => followFocus(view),
  }),
];

/** The labels of Blocks mode's setup commands that run over several lines. */
export function multiLineSetups(): Extension {
  return [setupLines, focusFollower];
}
