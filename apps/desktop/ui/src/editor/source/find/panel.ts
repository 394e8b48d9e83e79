import { RangeSetBuilder, type Extension } from "@codemirror/state";
import {
  Decoration,
  EditorView,
  showPanel,
  type DecorationSet,
  type Panel,
  type ViewUpdate,
} from "@codemirror/view";
import { firstRangeAfter } from "@/latex/scan/ranges";
import { escapeRegExp } from "@/latex/search";
import { FindController } from "./controller";
import { findState, matchesOf, updateFind } from "./state";

/** Draws the panel's controls into `host`. `update` is called after every change of the editor. */
export type MountFindPanel = (
  host: HTMLElement,
  controller: FindController,
  view: EditorView,
) => { update?(update: ViewUpdate): void; destroy?(): void };

const LONGEST_SEED = 200;

const matchMark = Decoration.mark({ class: "cm-searchMatch" });
const selectedMark = Decoration.mark({ class: "cm-searchMatch cm-searchMatch-selected" });

const theme = EditorView.theme({
  ".cm-panels": { backgroundColor: "transparent", color: "var(--ink)" },
  ".cm-panels.cm-panels-top": { borderBottom: "none" },
  ".cm-searchMatch": { backgroundColor: "var(--sync)", borderRadius: "2px" },
  ".cm-searchMatch.cm-searchMatch-selected": {
    backgroundColor: "var(--accent-fill)",
    boxShadow: "0 0 0 1px var(--accent-fill)",
  },
  ".cm-searchMatch-selected, .cm-searchMatch-selected *": { color: "var(--on-accent)" },
});

function highlightMatches({ state, viewport }: EditorView): DecorationSet {
  if (!state.field(findState).open) return Decoration.none;
  const { matches } = matchesOf(state);
  const { main } = state.selection;
  const marks = new RangeSetBuilder<Decoration>();
  for (const { from, to } of matches.slice(firstRangeAfter(matches, viewport.from))) {
    if (from > viewport.to) break;
    marks.add(from, to, from === main.from && to === main.to ? selectedMark : matchMark);
  }
  return marks.finish();
}

/** Find and replace, with the controls that `mount` draws at the top of the editor. */
export function findPanel(mount: MountFindPanel): Extension {
  const createPanel = (view: EditorView): Panel => {
    const dom = Object.assign(document.createElement("div"), { className: "cm-find" });
    const controls = mount(dom, new FindController(view), view);
    return {
      dom,
      top: true,
      update: (update) => controls.update?.(update),
      destroy: () => controls.destroy?.(),
    };
  };
  return [
    findState,
    showPanel.from(findState, ({ open }) => (open ? createPanel : null)),
    EditorView.decorations.of(highlightMatches),
    theme,
  ];
}

/**
 * Opens the panel and focuses its find field, or its replace field with `withReplace`. A short
 * selection on one line becomes the search, unless it is a match already.
 */
export function openFind(view: EditorView, withReplace = false): boolean {
  const { open, spec, replacing, focusRequest } = view.state.field(findState);
  const { from, to } = view.state.selection.main;
  const selected = view.state.sliceDoc(from, to);
  const isMatch = open && new FindController(view).status().current !== null;
  const seeds =
    !isMatch && selected !== "" && selected.length <= LONGEST_SEED && !selected.includes("\n");
  const search = spec.regexp ? escapeRegExp(selected) : selected;
  view.dispatch({
    effects: updateFind.of({
      open: true,
      anchor: from,
      spec: seeds ? { ...spec, search } : spec,
      replacing: replacing || withReplace,
      focusRequest: focusRequest + 1,
      focusReplace: withReplace && (seeds || spec.search !== ""),
    }),
  });
  return true;
}

/** Opens the panel with its replace row. */
export const openReplace = (view: EditorView): boolean => openFind(view, true);

function stepCommand(direction: "next" | "previous") {
  return (view: EditorView): boolean => {
    if (!view.state.field(findState).open) openFind(view);
    new FindController(view)[direction]();
    return true;
  };
}

/** Selects the next match, opening the panel when it is closed. */
export const findNext = stepCommand("next");

/** Selects the previous match, opening the panel when it is closed. */
export const findPrevious = stepCommand("previous");
