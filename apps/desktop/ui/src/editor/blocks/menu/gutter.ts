// The handle beside the unit under the pointer: a plus that adds a block below, and a grip that
// opens the block menu when clicked and moves the unit when dragged.

import { Facet, Prec, type EditorState, type Extension } from "@codemirror/state";
import { EditorView, keymap, ViewPlugin, type ViewUpdate } from "@codemirror/view";
import { GripVertical, Plus } from "lucide";
import { element, withAttributes } from "@/kit/element";
import { iconElement } from "@/kit/icon";
import { blockMenu, type MenuOptions } from "@/latex/block-menu/menu";
import { labelsIn, referredLabels } from "@/latex/block-menu/referred-labels";
import type { Block } from "@/latex/blocks/block";
import { notices } from "@/kit/notices.svelte";
import { moveUnit, moveUnitBy } from "@/latex/block-menu/moves";
import {
  keepsMenuOpen,
  leavesEditor,
  type Operation,
  runOperation,
} from "@/latex/block-menu/operations";
import {
  bodyStart,
  cutUnits,
  nearestUnit,
  type Target,
  targetAt,
  type Unit,
} from "@/latex/block-menu/units";
import { diagramSourceOf } from "@/latex/diagram-names";
import { dispatchWithNeeds } from "../../preamble-needs";
import { openSlash } from "../../slash/slash-menu";
import { documentText } from "../../source/syntax";
import { editorHost, fileSetup } from "../../context";
import { blocksOf } from "../field";
import { showSource } from "../runtime";
import { BlockMenuWidget } from "./block-menu";
import { performStandard, standardOptions } from "./standard-operations";
import "./block-menu.css";

/** What the window adds to the gutter: ops that leave the editor, and options per target. */
export interface GutterHost {
  perform?(view: EditorView, target: Target, op: Operation): boolean;
  options?(view: EditorView, target: Target): MenuOptions;
  insertBelow?(view: EditorView, unit: Unit): void;
}

export const gutterHost = Facet.define<GutterHost, GutterHost>({
  combine: (values) => Object.assign({}, ...values) as GutterHost,
});

export const MENU_CHORD = "Ctrl+/";

let unitCache: { text: string; blocks: unknown; units: Unit[] } | null = null;

/** The units of the document body, made again only when the text or its blocks change. */
export function unitsOf(state: EditorState): Unit[] {
  const text = documentText(state);
  const blocks = blocksOf(state);
  if (unitCache?.text !== text || unitCache.blocks !== blocks) {
    unitCache = { text, blocks, units: cutUnits(text, blocks, bodyStart(text)) };
  }
  return unitCache.units;
}

function targetOf(state: EditorState, position: number): Target | null {
  return targetAt(documentText(state), blocksOf(state), unitsOf(state), position);
}

/** Runs the op on the target; false when nobody could. */
export function performOperation(view: EditorView, target: Target, op: Operation): boolean {
  if (view.state.facet(gutterHost).perform?.(view, target, op)) return true;
  if (performStandard(view, target, op)) return true;
  const text = documentText(view.state);
  if (op.kind === "latex") {
    if (target.block) showSource(view, target.block);
    else view.dispatch({ selection: { anchor: target.unit.from }, scrollIntoView: true });
    view.focus();
    return true;
  }
  const shell = view.state.facet(editorHost)?.shell;
  if (op.kind === "bibliography" && shell?.manageBibliography)
    return (shell.manageBibliography(), true);
  if (op.kind === "document" && shell?.openDocumentSettings)
    return (shell.openDocumentSettings(), true);
  if (view.state.readOnly) return false;
  if (op.kind === "math" && op.to === "inline" && target.block && refusesInline(view, target.block))
    return true;
  const result = runOperation(text, target, op);
  if (!result) return false;
  if (result.changes.length === 0) return true;
  const userEvent =
    op.kind === "duplicate" || op.kind === "delete" ? `${op.kind}.block` : "input.block";
  const selection = result.cursor === undefined ? undefined : { anchor: result.cursor };
  dispatchWithNeeds(
    view,
    { changes: result.changes, selection, userEvent, scrollIntoView: true },
    result,
  );
  return true;
}

/**
 * In-line math has no number, so its labels would go: while a reference names one, the
 * conversion is refused, and the writer told which.
 */
function refusesInline(view: EditorView, block: Block): boolean {
  const text = documentText(view.state);
  const labels = labelsIn(text.slice(block.from, block.to));
  if (labels.length === 0) return false;
  const sources = view.state.facet(editorHost)?.session.sources;
  const root = view.state.facet(fileSetup).root;
  const others = sources ? [...sources.besideMainFile(), sources.text(root ?? "") ?? ""] : [];
  const referred = referredLabels(labels, [text, ...others]);
  if (referred.length === 0) return false;
  const named = referred.join(", ");
  notices.show(
    `Kept as a displayed equation: in-line math has no number, and the text refers to ${referred.length === 1 ? "its label" : "its labels"} ${named}.`,
  );
  return true;
}

function insertBelow(view: EditorView, unit: Unit): void {
  const host = view.state.facet(gutterHost);
  if (host.insertBelow) return host.insertBelow(view, unit);
  // A new line below the unit with a slash, which the slash menu takes out again on Escape.
  const at = unit.to;
  const insert = "\n\n/";
  view.dispatch({
    changes: { from: at, insert },
    selection: { anchor: at + insert.length },
    effects: openSlash.of({ from: at + 2, inserted: { from: at, to: at + insert.length } }),
    userEvent: "input",
    scrollIntoView: true,
  });
  view.focus();
}

interface Drag {
  unit: Unit;
  startY: number;
  y: number;
  active: boolean;
  drop: number | null;
  frame: number;
}

class Gutter {
  readonly gutter: HTMLElement;
  readonly plus: HTMLButtonElement;
  readonly grip: HTMLButtonElement;
  readonly backdrop = element("div", "cm-block-backdrop");
  readonly indicator = element("div", "cm-block-drop");
  #hovered: Unit | null = null;
  /** Where the hovered unit starts after edits, until it is looked up again. */
  #hoveredFrom: number | null = null;
  menu: { widget: BlockMenuWidget; target: Target } | null = null;
  drag: Drag | null = null;
  private readonly nested: boolean;
  private readonly listeners: [EventTarget, string, EventListener][] = [];
  private readonly narrowing = {};
  private destroyed = false;

  constructor(readonly view: EditorView) {
    this.nested = view.state.facet(fileSetup).nested;
    this.plus = this.handle("cm-block-plus", "Add a block below", Plus);
    this.grip = this.handle(
      "cm-block-grip",
      `Drag to move. Click or press ${MENU_CHORD} for options.`,
      GripVertical,
    );
    this.grip.setAttribute("aria-haspopup", "menu");
    this.gutter = element("div", "cm-block-gutter", this.plus, this.grip);
    this.gutter.hidden = true;
    this.backdrop.hidden = true;
    this.indicator.hidden = true;
    view.scrollDOM.append(this.backdrop, this.gutter, this.indicator);

    this.plus.addEventListener("mousedown", (event) => event.preventDefault());
    this.plus.addEventListener("click", () => {
      const unit = this.menu?.target.unit ?? this.hovered;
      this.closeMenu(false);
      if (unit) insertBelow(view, unit);
    });
    this.grip.addEventListener("mousedown", (event) => this.pressGrip(event));
    this.grip.addEventListener("keydown", (event) => {
      if (event.key !== "Enter" && event.key !== " ") return;
      event.preventDefault();
      if (this.hovered) this.openMenu(this.hovered);
    });
    this.listen(view.scrollDOM, "mousemove", (event) => this.hover(event as MouseEvent));
    this.listen(view.scrollDOM, "mouseleave", (event) => {
      const to = (event as MouseEvent).relatedTarget as Node | null;
      if (!to || !(this.gutter.contains(to) || this.menu?.widget.holds(to))) this.hide();
    });
    this.listen(view.scrollDOM, "scroll", () => {
      this.closeMenu(false);
      this.show();
    });
    this.listen(document, "mousedown", (event) => {
      const target = event.target as Node;
      if (this.menu && !this.menu.widget.holds(target) && !this.grip.contains(target))
        this.closeMenu(false);
    });
    this.listen(window, "keydown", (event) => {
      if ((event as KeyboardEvent).key === "Escape" && this.drag?.active) this.endDrag(false);
    });
    this.narrow();
  }

  /** The unit under the pointer, looked up after edits only when asked for. */
  get hovered(): Unit | null {
    if (this.#hoveredFrom !== null) {
      const from = this.#hoveredFrom;
      this.#hoveredFrom = null;
      this.#hovered = unitsOf(this.view.state).find((candidate) => candidate.from === from) ?? null;
    }
    return this.#hovered;
  }

  set hovered(unit: Unit | null) {
    this.#hoveredFrom = null;
    this.#hovered = unit;
  }

  private listen(target: EventTarget, type: string, listener: EventListener): void {
    target.addEventListener(type, listener);
    this.listeners.push([target, type, listener]);
  }

  private handle(className: string, label: string, icon: Parameters<typeof iconElement>[0]) {
    const made = withAttributes(element("button", className, iconElement(icon, 16)), {
      type: "button",
      tabindex: "-1",
      "aria-label": label,
      title: label,
    });
    return made;
  }

  /** In the measuring phase, since reading the width between two writes would lay out the page. */
  narrow(): void {
    this.view.requestMeasure({
      key: this.narrowing,
      read: (view) => view.dom.getBoundingClientRect().width,
      write: (width, view) => {
        if (!this.destroyed)
          view.scrollDOM.classList.toggle(
            "cm-block-narrow",
            !this.nested && width >= 1 && width < 560,
          );
      },
    });
  }

  update(update: ViewUpdate): void {
    if (update.geometryChanged) {
      this.narrow();
      // The handles and the backdrop follow the content when the window changes its size.
      this.view.requestMeasure({ key: this, read: () => this.show() });
    }
    if (!update.docChanged) return;
    // A keystroke only moves the hovered unit; the units of a long text are cut again when the
    // handles are placed, once a frame.
    const hoveredFrom = this.#hoveredFrom ?? this.#hovered?.from;
    if (hoveredFrom !== undefined) this.#hoveredFrom = update.changes.mapPos(hoveredFrom);
    if (this.menu) {
      const start = update.changes.mapPos(this.menu.target.unit.from);
      const target = targetOf(update.state, start);
      if (!target) this.closeMenu(false);
      else {
        this.menu.target = target;
        this.menu.widget.update(this.menuFor(target));
      }
    }
    this.view.requestMeasure({ key: this, read: () => this.show() });
  }

  private menuFor(target: Target) {
    const options = {
      ...standardOptions(this.view, target),
      ...this.view.state.facet(gutterHost).options?.(this.view, target),
    };
    return blockMenu(documentText(this.view.state), target, options);
  }

  private hover(event: MouseEvent): void {
    if (this.menu || this.drag) return;
    const over = event.target as HTMLElement;
    if (
      over.closest(".cm-block-menu, .cm-tooltip") ||
      (over.closest(".cm-include") && !this.nested)
    ) {
      if (!this.gutter.contains(over)) return;
    }
    if (this.gutter.contains(over)) return;
    const content = this.view.contentDOM.getBoundingClientRect();
    const line = this.view.lineBlockAtHeight(event.clientY - content.top);
    const units = unitsOf(this.view.state);
    const unit =
      units.find((candidate) => candidate.from <= line.to && line.from <= candidate.to) ?? null;
    if (unit?.from !== this.hovered?.from || unit?.to !== this.hovered?.to) {
      this.hovered = unit;
      this.show();
    }
  }

  private hide(): void {
    if (this.menu || this.drag) return;
    this.hovered = null;
    this.show();
  }

  /** The screen box of the unit: its first and last lines with a height. */
  private box(unit: Unit) {
    const { view } = this;
    const from = Math.max(unit.from, view.viewport.from);
    const to = Math.min(unit.to, view.viewport.to);
    if (from > to) return null;
    // Hidden markup such as a list's \begin line has no height, so the box starts and ends at
    // the lines that show.
    let first = view.lineBlockAt(from);
    for (let step = 0; step < 40 && first.height <= 1 && first.to < to; step++)
      first = view.lineBlockAt(first.to + 1);
    let last = view.lineBlockAt(to);
    for (let step = 0; step < 40 && last.height <= 1 && last.from > from; step++)
      last = view.lineBlockAt(last.from - 1);
    const top = view.documentTop;
    return { top: top + first.top, firstHeight: first.height, bottom: top + last.bottom };
  }

  show(): void {
    const unit = this.menu?.target.unit ?? this.hovered;
    const box = unit && this.box(unit);
    this.gutter.hidden = !box;
    this.backdrop.hidden = true;
    if (!unit || !box) return;
    const { view } = this;
    const scroller = view.scrollDOM.getBoundingClientRect();
    const content = view.contentDOM.getBoundingClientRect();
    // The gutter stands in the scroller's padding box, which begins after a scrollbar gutter
    // on the left, where there is one.
    const { scrollLeft, clientLeft } = view.scrollDOM;
    const contentLeft = content.left - scroller.left - clientLeft + scrollLeft;
    const left = Math.max(2, contentLeft - (this.nested ? 66 : 48));
    const firstTop = box.top - scroller.top + view.scrollDOM.scrollTop;
    const top = box.firstHeight > 96 ? firstTop + 18 : firstTop + box.firstHeight / 2 - 12;
    Object.assign(this.gutter.style, { left: `${left}px`, top: `${top}px` });
    const block = unit.block >= 0 ? blocksOf(view.state)[unit.block] : null;
    if (block && block.family !== "conditional") {
      this.backdrop.hidden = false;
      Object.assign(this.backdrop.style, {
        left: `${contentLeft - 10}px`,
        top: `${firstTop - 4}px`,
        width: `${content.width + 20}px`,
        height: `${box.bottom - box.top + 8}px`,
      });
      this.backdrop.classList.toggle("cm-block-backdrop-active", this.menu !== null);
    }
  }

  openMenu(unit: Unit): void {
    const target = targetOf(this.view.state, unit.from);
    if (!target) return;
    this.closeMenu(false);
    const widget = new BlockMenuWidget(this.menuFor(target), {
      run: (op) => this.run(op),
      commit: (field, value) => this.run({ kind: field, value }),
      close: (focus) => this.closeMenu(focus),
      pendingEdits: this.view.state.facet(editorHost)?.pendingEdits,
    });
    this.menu = { widget, target };
    this.grip.setAttribute("aria-expanded", "true");
    document.body.append(widget.dom);
    const grip = this.grip.getBoundingClientRect();
    const content = this.view.contentDOM.getBoundingClientRect();
    const left = Math.max(grip.left, content.left - 8);
    widget.place(new DOMRect(left, grip.top, grip.width, grip.height), "below");
    widget.focusFirst();
    this.show();
  }

  closeMenu(focusEditor: boolean): void {
    if (!this.menu) return;
    this.menu.widget.destroy();
    this.menu = null;
    this.grip.setAttribute("aria-expanded", "false");
    this.show();
    if (focusEditor) this.view.focus();
  }

  private run(op: Operation): void {
    const target = this.menu?.target;
    if (!target) return;
    const handled = performOperation(this.view, target, op);
    if (handled && keepsMenuOpen(op) && this.menu) return;
    this.closeMenu(handled && !leavesEditor(op));
  }

  private pressGrip(event: MouseEvent): void {
    if (event.button !== 0) return;
    event.preventDefault();
    const unit = this.menu?.target.unit ?? this.hovered;
    if (!unit) return;
    this.drag = {
      unit,
      startY: event.clientY,
      y: event.clientY,
      active: false,
      drop: null,
      frame: 0,
    };
    const move = (moved: MouseEvent) => this.dragTo(moved.clientY);
    const up = () => {
      window.removeEventListener("mousemove", move);
      window.removeEventListener("mouseup", up);
      const drag = this.drag;
      if (!drag) return;
      if (drag.active) this.endDrag(true);
      else {
        this.drag = null;
        if (this.menu && this.menu.target.unit.from === unit.from) this.closeMenu(true);
        else this.openMenu(unit);
      }
    };
    window.addEventListener("mousemove", move);
    window.addEventListener("mouseup", up);
  }

  private dragTo(y: number): void {
    const drag = this.drag;
    if (!drag) return;
    drag.y = y;
    if (!drag.active && Math.abs(y - drag.startY) < 4) return;
    if (!drag.active) {
      drag.active = true;
      this.closeMenu(false);
      this.view.dom.classList.add("cm-block-dragging");
      this.markDragged(true);
      const scroll = () => {
        if (!this.drag?.active) return;
        const { top, bottom } = this.view.scrollDOM.getBoundingClientRect();
        const near = Math.min(this.drag.y - top, bottom - this.drag.y);
        if (near < 48) {
          const step = Math.ceil((48 - Math.max(0, near)) / 4);
          this.view.scrollDOM.scrollTop += this.drag.y - top < bottom - this.drag.y ? -step : step;
        }
        this.drag.frame = requestAnimationFrame(scroll);
      };
      drag.frame = requestAnimationFrame(scroll);
    }
    this.placeIndicator();
  }

  private markDragged(on: boolean): void {
    const drag = this.drag;
    if (!drag) return;
    for (const line of this.view.contentDOM.querySelectorAll<HTMLElement>(":scope > *")) {
      const position = this.view.posAtDOM(line);
      line.classList.toggle(
        "cm-block-dragged",
        on && position >= drag.unit.from && position <= drag.unit.to,
      );
    }
  }

  private placeIndicator(): void {
    const drag = this.drag!;
    const { view } = this;
    const text = documentText(view.state);
    const units = unitsOf(view.state).filter(
      (unit) => unit.to >= view.viewport.from && unit.from <= view.viewport.to,
    );
    const candidates = units.map((unit) => ({
      at: unit.from,
      y: view.documentTop + view.lineBlockAt(unit.from).top,
    }));
    const last = units.at(-1);
    if (last)
      candidates.push({
        at: Math.min(last.to + 1, text.length),
        y: view.documentTop + view.lineBlockAt(last.to).bottom,
      });
    const usable = candidates.filter(({ at }) => moveUnit(text, drag.unit, at) !== null);
    usable.sort((a, b) => Math.abs(a.y - drag.y) - Math.abs(b.y - drag.y));
    const best = usable[0];
    drag.drop = best?.at ?? null;
    this.indicator.hidden = !best;
    if (!best) return;
    const scroller = view.scrollDOM.getBoundingClientRect();
    const content = view.contentDOM.getBoundingClientRect();
    Object.assign(this.indicator.style, {
      top: `${best.y - scroller.top + view.scrollDOM.scrollTop - 1}px`,
      left: `${content.left - scroller.left + view.scrollDOM.scrollLeft}px`,
      width: `${content.width}px`,
    });
  }

  private endDrag(apply: boolean): void {
    const drag = this.drag;
    if (!drag) return;
    cancelAnimationFrame(drag.frame);
    this.markDragged(false);
    this.drag = null;
    this.view.dom.classList.remove("cm-block-dragging");
    this.indicator.hidden = true;
    if (apply && drag.drop !== null && !this.view.state.readOnly) {
      const moved = moveUnit(documentText(this.view.state), drag.unit, drag.drop);
      if (moved) {
        this.view.dispatch({
          changes: moved.changes,
          selection: { anchor: moved.cursor },
          userEvent: "move.block",
          scrollIntoView: true,
        });
      }
      this.view.focus();
    }
    this.hovered = null;
    this.show();
  }

  destroy(): void {
    this.destroyed = true;
    this.closeMenu(false);
    if (this.drag) this.endDrag(false);
    for (const [target, type, listener] of this.listeners)
      target.removeEventListener(type, listener);
    this.gutter.remove();
    this.backdrop.remove();
    this.indicator.remove();
    this.view.scrollDOM.classList.remove("cm-block-narrow");
  }
}

export const gutterPlugin = ViewPlugin.fromClass(Gutter);

/** The target at the cursor, or the nearest unit's when the cursor stands between units. */
function targetAtCursor(view: EditorView): Target | null {
  const head = view.state.selection.main.head;
  const target = targetOf(view.state, head);
  if (target) return target;
  const nearest = nearestUnit(unitsOf(view.state), head);
  return nearest && targetOf(view.state, nearest.from);
}

/** Opens the block menu for the unit at the cursor. */
export function openBlockMenu(view: EditorView): boolean {
  const gutter = view.plugin(gutterPlugin);
  const unit = targetAtCursor(view)?.unit;
  if (!gutter || !unit) return false;
  gutter.hovered = unit;
  gutter.show();
  gutter.openMenu(unit);
  return true;
}

function duplicateAtCursor(view: EditorView): boolean {
  const target = targetAtCursor(view);
  return !!target && performOperation(view, target, { kind: "duplicate" });
}

function editAsLatex(view: EditorView): boolean {
  const target = targetOf(view.state, view.state.selection.main.head);
  const block = target?.block;
  if (!target || !block || block.family === "diagram") return false;
  // A diagram's figure is made from its source, which has an editor of its own.
  if (block.graphic && diagramSourceOf(block.graphic.file.text)) return false;
  return performOperation(view, target, { kind: "latex" });
}

/** Moves the unit at the cursor past its neighbour, keeping the cursor's place in it. */
export function moveBlock(direction: -1 | 1) {
  return (view: EditorView): boolean => {
    if (view.state.readOnly) return false;
    const moved = moveUnitBy(
      documentText(view.state),
      unitsOf(view.state),
      view.state.selection.main.head,
      direction,
    );
    if (!moved) return false;
    view.dispatch({
      changes: moved.changes,
      selection: { anchor: moved.cursor },
      userEvent: "move.block",
      scrollIntoView: true,
    });
    return true;
  };
}

const gutterKeys = Prec.high(
  keymap.of([
    { key: "Mod-/", run: openBlockMenu },
    { key: "Mod-d", run: duplicateAtCursor },
    { key: "Mod-Alt-e", run: editAsLatex },
  ]),
);

// Some layouts turn Ctrl+Alt+E into a dead key; the physical key still says what was meant.
const deadKeyChord = EditorView.domEventHandlers({
  keydown(event, view) {
    if (event.key !== "Dead" || event.code !== "KeyE" || event.shiftKey) return false;
    if (!((event.ctrlKey || event.metaKey) && event.altKey)) return false;
    if (!editAsLatex(view)) return false;
    event.preventDefault();
    return true;
  },
});

/** The gutter of the rich modes, with the keys of the block menu. */
export function blockGutter(): Extension {
  return [gutterPlugin, gutterKeys, deadKeyChord];
}
