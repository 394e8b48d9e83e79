import { Prec, type Extension } from "@codemirror/state";
import { BlockType, keymap, type EditorView, type KeyBinding } from "@codemirror/view";
import { editorHost } from "../context";
import type { IncludeSlot } from "./include-slot";
import type { IncludedFiles } from "./included-files";

/** 1 is down, -1 is up. */
type Direction = 1 | -1;
type Crossing = (includes: IncludedFiles, view: EditorView, direction: Direction) => boolean;

const LONGEST_SEARCH = 400;

/** Lets the cursor walk into and out of included files as if they were part of the text. */
export function includeKeys(): Extension {
  return Prec.highest(
    keymap.of([
      ...bothWays("ArrowUp", "ArrowDown", moveVertically),
      ...bothWays("ArrowLeft", "ArrowRight", leaveAtEnd),
      ...bothWays("Mod-ArrowUp", "Mod-ArrowDown", leave),
    ]),
  );
}

function bothWays(back: string, forth: string, cross: Crossing): KeyBinding[] {
  const bind = (key: string, direction: Direction): KeyBinding => ({
    key,
    run(view) {
      const { state } = view;
      const includes = state.facet(editorHost)?.includes;
      const plainCursor = state.selection.ranges.length === 1 && state.selection.main.empty;
      return includes !== undefined && plainCursor && cross(includes, view, direction);
    },
  });
  return [bind(back, -1), bind(forth, 1)];
}

const moveVertically: Crossing = (includes, view, direction) => {
  const slots = includes.slotsIn(view);
  if (slots.length === 0 && !includes.slotOf(view)) return false;
  const { doc, selection } = view.state;
  const reached = view.moveVertically(selection.main, direction > 0).head;
  const distanceTo = (line: number) => (line - doc.lineAt(selection.main.head).number) * direction;
  const stride = distanceTo(doc.lineAt(reached).number);
  const [nearest] = slots
    .filter(({ line }) => distanceTo(line) > 0 && distanceTo(line) <= stride)
    .sort((a, b) => distanceTo(a.line) - distanceTo(b.line));
  if (nearest) {
    void land(includes, view, nearest.line, direction, columnOf(view));
    return true;
  }
  const rowAt = (position: number) => view.coordsAtPos(position)?.top;
  const atEdge = stride === 0 && rowAt(reached) === rowAt(selection.main.head);
  return atEdge && leave(includes, view, direction);
};

const leaveAtEnd: Crossing = (includes, view, direction) => {
  const end = direction > 0 ? view.state.doc.length : 0;
  return view.state.selection.main.head === end && leave(includes, view, direction);
};

const leave: Crossing = (includes, view, direction) => {
  const slot = includes.slotOf(view);
  if (slot) void landBeside(includes, slot, direction, columnOf(view));
  return slot !== null;
};

async function landBeside(
  includes: IncludedFiles,
  slot: IncludeSlot,
  direction: Direction,
  column: number,
): Promise<void> {
  if (await land(includes, slot.owner, slot.line + direction, direction, column)) return;
  const outer = includes.slotOf(slot.owner);
  if (outer) await landBeside(includes, outer, direction, column);
}

/** Puts the cursor on the first line from `start` on that can hold it, entering includes. */
async function land(
  includes: IncludedFiles,
  view: EditorView,
  start: number,
  direction: Direction,
  column: number,
): Promise<boolean> {
  for (let step = 0; step < LONGEST_SEARCH; step++) {
    const number = start + step * direction;
    if (number < 1 || number > view.state.doc.lines) break;
    const slot = includes.slotsIn(view).find(({ line }) => line === number);
    if (slot) {
      await slot.mount();
      const edge = direction > 0 ? 1 : (slot.view?.state.doc.lines ?? 1);
      if (slot.view && (await land(includes, slot.view, edge, direction, column))) return true;
    } else if (holdsCursor(view, number)) {
      const line = view.state.doc.line(number);
      const anchor = Math.min(line.from + column, line.to);
      view.dispatch({ selection: { anchor }, scrollIntoView: true, userEvent: "select" });
      view.focus();
      return true;
    }
  }
  return false;
}

/** Whether the line is drawn as text, rather than hidden or replaced by a widget. */
function holdsCursor(view: EditorView, line: number): boolean {
  const block = view.lineBlockAt(view.state.doc.line(line).from);
  const parts = Array.isArray(block.type) ? block.type : [block];
  return parts.some((part) => part.type === BlockType.Text && part.height > 0);
}

function columnOf({ state }: EditorView): number {
  const { head } = state.selection.main;
  return head - state.doc.lineAt(head).from;
}
