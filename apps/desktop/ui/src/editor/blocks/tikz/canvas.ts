/**
 * The canvas over a rendered picture: nodes are dragged, added, connected, coloured and deleted
 * with the mouse or the keys, and every change is a small edit of the picture's code.
 */
import { element } from "@/kit/element";
import { isMac } from "@/kit/platform";
import {
  addNode,
  arrowOf,
  colourOf,
  connect,
  move,
  PALETTE,
  remove,
  retarget,
  setArrow,
  setColour,
  setLabel,
  setText,
  nextNode,
  type TextChange,
} from "@/latex/tikz/edits";
import type { Picture, TikzEdge, TikzNode } from "@/latex/tikz/picture";
import type { PendingEdits } from "../../pending-edits";
import {
  ADD_ANOTHER,
  CANVAS_HELP,
  connectedMessage,
  describeEdge,
  describeNode,
  edgeById,
  followingNode,
  hasPlace,
  nameOf,
  newNodePlace,
  nodeById,
  RELATIVE_NODE,
  SELECT_FIRST,
  shownPoint,
  statusText,
  stepItem,
} from "./canvas-model";
import {
  edgePath,
  FINE_STEP,
  Geometry,
  GRID_STEP,
  grown,
  holds,
  pointBox,
  roundTo,
  type Box,
  type Point,
} from "./geometry";

/** What the canvas may do with its picture's block. */
export interface CanvasBlock {
  /** The picture as its code stands now. */
  picture(): Picture;
  /** Applies changes to `picture`'s source; false when the code has changed since. */
  apply(picture: Picture, changes: readonly TextChange[]): boolean;
  close(): void;
  undo(): void;
  redo(): void;
  /** Where a text box waits, while it holds typed text, to be asked for it before the project closes. */
  pendingEdits?: PendingEdits;
}

interface Drag {
  id: string;
  start: Point;
  origin: Point;
  target: Point;
  moved: boolean;
}

interface TextBox {
  id: string;
  kind: "node" | "edge";
  value: string;
  at: Point;
}

const SVG = "http://www.w3.org/2000/svg";
const DRAG_THRESHOLD = 2;
const COORDINATE_REACH = 5;
const NODE_REACH = 2;
const LABEL_ABOVE = 8;
const TEXT_BOX_CLAMP = 52;
const ARROWS: [string, string, string][] = [
  ["", "No arrow", "—"],
  ["->", "Arrow at the end", "→"],
  ["<-", "Arrow at the start", "←"],
  ["<->", "Arrows at both ends", "↔"],
];

function svg<Tag extends keyof SVGElementTagNameMap>(
  tag: Tag,
  attributes: Record<string, string | number>,
  className = "",
): SVGElementTagNameMap[Tag] {
  const made = document.createElementNS(SVG, tag);
  for (const [name, value] of Object.entries(attributes)) made.setAttribute(name, String(value));
  if (className) made.setAttribute("class", className);
  return made;
}

/** The state of one picture's canvas, kept across repaints of its widget. */
export class TikzCanvas {
  selected: string | null = null;
  arrow = "->";
  colour = "black";
  status: string | null = null;
  #drag: Drag | null = null;
  #lastMove: { id: string; origin: Point; target: Point; body: string } | null = null;
  #link: { from: string; pointer: Point } | null = null;
  #chain: { edge: string; from: string; to: string } | null = null;
  #textBox: TextBox | null = null;
  #geometry: Geometry | null = null;
  #shownBody = "";
  #block: CanvasBlock | null = null;
  readonly overlay: SVGSVGElement;
  readonly #statusLine = element("p", "cm-tikz-status");
  readonly #toolbar = element("div", "cm-tikz-toolbar");
  #frame: HTMLElement | null = null;

  constructor(readonly describedBy: string) {
    this.overlay = svg("svg", { tabindex: 0, role: "application" }, "cm-tikz-canvas");
    this.overlay.setAttribute("aria-label", "Picture canvas");
    const help = element("span", "cm-tikz-canvas-help", CANVAS_HELP);
    help.id = describedBy;
    help.hidden = true;
    this.#statusLine.setAttribute("aria-live", "polite");
    this.#statusLine.append(help);
    this.overlay.setAttribute("aria-describedby", describedBy);
    this.overlay.addEventListener("pointerdown", (event) => this.#pressed(event));
    this.overlay.addEventListener("pointermove", (event) => this.#moved(event));
    this.overlay.addEventListener("pointerup", (event) => this.#released(event));
    this.overlay.addEventListener("mousedown", (event) => event.preventDefault());
    this.overlay.addEventListener("dblclick", (event) => this.#doubleClicked(event));
    this.overlay.addEventListener("keydown", (event) => this.#key(event));
    this.overlay.addEventListener("focus", () => (this.#hasFocus = true));
    this.overlay.addEventListener("blur", () => {
      queueMicrotask(() => {
        if (this.overlay.isConnected) this.#hasFocus = false;
      });
    });
  }

  get usable(): boolean {
    return this.#block !== null && this.#geometry !== null && this.#picture().editable;
  }

  /**
   * Puts the canvas over `frame`, which shows the rendering of `body` with `marks` (or nothing
   * yet), with the toolbar above and the status below.
   */
  mount(
    area: HTMLElement,
    frame: HTMLElement | null,
    marks: readonly string[],
    body: string,
    block: CanvasBlock,
  ): void {
    const focused = document.activeElement === this.overlay || this.#hasFocus;
    this.#block = block;
    this.#frame = frame;
    if (body !== this.#shownBody) this.#lastMove = null;
    this.#shownBody = body;
    this.#geometry = frame ? Geometry.of(marks) : null;
    if (frame && this.#geometry) frame.append(this.overlay);
    else this.overlay.remove();
    area.prepend(this.#toolbar);
    area.append(this.#statusLine);
    this.redraw();
    // A widget drawn anew is put on the page after this: the focus follows it there.
    if (focused && this.overlay.isConnected) this.overlay.focus({ preventScroll: true });
    else if (focused) {
      requestAnimationFrame(() => {
        if (this.overlay.isConnected && !this.#textBox) this.overlay.focus({ preventScroll: true });
      });
    }
  }

  /** Also while the overlay moves into a widget drawn anew, which takes the focus away. */
  #hasFocus = false;

  focus(): boolean {
    if (!this.overlay.isConnected) return false;
    this.overlay.focus({ preventScroll: true });
    return true;
  }

  redraw(): void {
    const picture = this.#picture();
    if (this.selected && !nodeById(picture, this.selected) && !edgeById(picture, this.selected)) {
      this.selected = null;
    }
    this.#paintToolbar(picture);
    this.#paintOverlay(picture);
    this.#paintStatus(picture);
    this.#paintTextBox();
  }

  #picture(): Picture {
    return this.#block!.picture();
  }

  #apply(picture: Picture, changes: readonly TextChange[]): boolean {
    if (changes.length === 0) return true;
    if (!this.#block?.apply(picture, changes)) return false;
    return true;
  }

  #say(message: string): void {
    this.status = message;
  }

  // Drawing.

  #boxOf(picture: Picture, node: TikzNode): Box | null {
    const geometry = this.#geometry!;
    const box = geometry.boxOf(node.id);
    if (!box) return null;
    const moving = this.#drag?.id === node.id && this.#drag.moved ? this.#drag : null;
    const shift = moving ?? (this.#lastMove?.id === node.id ? this.#lastMove : null);
    if (!shift) return box;
    const from = geometry.unitToView(shift.origin.x, shift.origin.y);
    const to = geometry.unitToView(shift.target.x, shift.target.y);
    const [dx, dy] = [to.x - from.x, to.y - from.y];
    return {
      left: box.left + dx,
      right: box.right + dx,
      top: box.top + dy,
      bottom: box.bottom + dy,
      centre: { x: box.centre.x + dx, y: box.centre.y + dy },
    };
  }

  #endBox(picture: Picture, end: TikzEdge["from"]): Box | null {
    const node = end.node ? picture.nodes.find((each) => each.name === end.node) : null;
    if (node) return this.#boxOf(picture, node);
    if (end.x === null || end.y === null) return null;
    return pointBox(this.#geometry!.unitToView(end.x, end.y));
  }

  #paintOverlay(picture: Picture): void {
    const geometry = this.#geometry;
    this.overlay.replaceChildren();
    if (!geometry || !this.#frame) return;
    this.overlay.setAttribute("viewBox", `0 0 ${geometry.width} ${geometry.height}`);
    this.overlay.setAttribute("preserveAspectRatio", "none");
    const backdrop = svg(
      "rect",
      { x: 0, y: 0, width: geometry.width, height: geometry.height },
      "cm-tikz-backdrop",
    );
    this.overlay.append(backdrop);
    const grid = geometry.grid();
    for (const line of grid ? [...grid.x, ...grid.y] : []) {
      this.overlay.append(
        svg(
          "line",
          { x1: line.from.x, y1: line.from.y, x2: line.to.x, y2: line.to.y },
          line.major ? "cm-tikz-grid cm-tikz-grid-major" : "cm-tikz-grid",
        ),
      );
    }
    if (!picture.editable) return;
    for (const edge of picture.edges) {
      const [start, end] = [this.#endBox(picture, edge.from), this.#endBox(picture, edge.to)];
      if (!start || !end) continue;
      const path = edgePath(start, end, edge.connector);
      const selected = edge.id === this.selected;
      const group = svg(
        "g",
        { "data-id": edge.id },
        selected ? "cm-tikz-edge cm-tikz-selected" : "cm-tikz-edge",
      );
      group.append(
        svg("path", { d: path }, "cm-tikz-edge-hit"),
        svg("path", { d: path }, "cm-tikz-edge-line"),
      );
      this.overlay.append(group);
    }
    for (const node of picture.nodes) {
      const box = this.#boxOf(picture, node);
      if (!box) continue;
      const reach = node.kind === "coordinate" ? COORDINATE_REACH : NODE_REACH;
      const hit = grown(box, reach);
      const selected = node.id === this.selected;
      const shape = svg(
        "rect",
        {
          "data-id": node.id,
          x: hit.left,
          y: hit.top,
          width: hit.right - hit.left,
          height: hit.bottom - hit.top,
          rx: 2,
        },
        selected ? "cm-tikz-node cm-tikz-selected" : "cm-tikz-node",
      );
      this.overlay.append(shape);
      if (selected) {
        const handle = svg(
          "circle",
          { cx: hit.right + 5, cy: box.centre.y, r: 3.5, "data-handle": node.id },
          "cm-tikz-handle",
        );
        const title = svg("title", {});
        title.textContent = "Drag to another node to connect";
        handle.append(title);
        this.overlay.append(handle);
      }
    }
    if (this.#link) {
      const from = nodeById(picture, this.#link.from);
      const box = from && this.#boxOf(picture, from);
      if (box) {
        const { x, y } = this.#link.pointer;
        this.overlay.append(
          svg("line", { x1: box.centre.x, y1: box.centre.y, x2: x, y2: y }, "cm-tikz-link"),
        );
      }
    }
  }

  #paintToolbar(picture: Picture): void {
    const usable = this.usable;
    const parts: HTMLElement[] = [];
    const selectedNode = nodeById(picture, this.selected);
    const selectedEdge = edgeById(picture, this.selected);
    if (picture.editable) {
      const add = element("button", "button small", "Add node");
      add.type = "button";
      add.title = "Add a node (N)";
      add.disabled = !usable;
      add.addEventListener("click", () => this.#addNode());
      const arrows = element("div", "cm-tikz-arrows");
      arrows.setAttribute("role", "group");
      arrows.setAttribute("aria-label", "Arrow style");
      const current = selectedEdge ? arrowOf(picture, selectedEdge) : this.arrow;
      for (const [tips, label, glyph] of ARROWS) {
        const choice = element("button", "button small cm-tikz-arrow", glyph);
        choice.type = "button";
        choice.title = label;
        choice.setAttribute("aria-label", label);
        choice.setAttribute("aria-pressed", String(current === tips));
        choice.disabled = !usable || selectedNode !== null;
        choice.addEventListener("click", () => this.#chooseArrow(tips));
        arrows.append(choice);
      }
      const colours = element("select", "cm-tikz-colour");
      colours.setAttribute("aria-label", "Colour");
      colours.disabled = !usable;
      const item = selectedNode ?? selectedEdge;
      const colour = item ? colourOf(picture, item) : this.colour;
      const names = PALETTE.includes(colour) ? PALETTE : [colour, ...PALETTE];
      for (const name of names) {
        const option = element("option", "", name[0].toUpperCase() + name.slice(1));
        option.value = name;
        option.selected = name === colour;
        colours.append(option);
      }
      colours.addEventListener("change", () => this.#chooseColour(colours.value));
      parts.push(add, arrows, colours);
    } else parts.push(element("span", "cm-tikz-read-only", "Read only"));
    const done = element("button", "button small cm-tikz-done", "Done");
    done.type = "button";
    done.addEventListener("click", () => this.#block?.close());
    parts.push(done);
    this.#toolbar.setAttribute("role", "toolbar");
    this.#toolbar.setAttribute("aria-label", "Canvas");
    this.#toolbar.replaceChildren(...parts);
  }

  #paintStatus(picture: Picture): void {
    const help = this.#statusLine.querySelector(".cm-tikz-canvas-help");
    const text = element("span", "", statusText(picture, this.usable, this.status));
    this.#statusLine.replaceChildren(...(help ? [help] : []), text);
  }

  #paintTextBox(): void {
    const box = this.#textBox;
    const frame = this.#frame;
    const geometry = this.#geometry;
    const kept = this.#input?.box === box ? this.#input : null;
    if (!kept) this.#input?.element.remove();
    if (!box || !frame || !geometry) {
      kept?.element.remove();
      this.#input = null;
      return;
    }
    const input = kept?.element ?? this.#textInput(box);
    this.#input = { box, element: input };
    const width = frame.clientWidth || geometry.width;
    const x = (box.at.x / geometry.width) * width;
    const clamped = Math.min(
      Math.max(x, TEXT_BOX_CLAMP),
      Math.max(TEXT_BOX_CLAMP, width - TEXT_BOX_CLAMP),
    );
    input.style.left = `${clamped}px`;
    input.style.top = `${(box.at.y / geometry.height) * 100}%`;
    const focused = !kept || document.activeElement === input;
    if (input.parentNode !== frame) frame.append(input);
    if (!focused) return;
    // The box may be on a widget that goes on the page only after this.
    requestAnimationFrame(() => {
      if (this.#input?.element !== input) return;
      input.focus();
      if (!kept) input.select();
    });
  }

  #input: { box: TextBox; element: HTMLInputElement } | null = null;

  #textInput(box: TextBox): HTMLInputElement {
    const input = element("input", "cm-tikz-text-box");
    input.value = box.value;
    input.setAttribute("aria-label", box.kind === "node" ? "Node text" : "Edge label");
    if (box.kind === "edge") input.placeholder = "Label";
    // Written for a close that moves no focus, the box stays open as typed should the close be
    // called off.
    const handOver = () => {
      this.#block?.pendingEdits?.release(handOver);
      if (this.#textBox === box) this.#writeText(box, box.value);
    };
    const finish = (write: boolean) => {
      if (this.#textBox !== box) return;
      this.#block?.pendingEdits?.release(handOver);
      this.#textBox = null;
      if (write) this.#writeText(box, input.value);
      this.redraw();
      this.focus();
    };
    input.addEventListener("keydown", (event) => {
      event.stopPropagation();
      if (event.code === "Enter" || event.code === "NumpadEnter") {
        event.preventDefault();
        finish(true);
      } else if (event.code === "Escape") {
        event.preventDefault();
        finish(false);
      }
    });
    input.addEventListener("input", () => {
      box.value = input.value;
      this.#block?.pendingEdits?.hold(handOver);
    });
    // Leaving the box writes it, but not when the box only moves into a widget drawn anew.
    input.addEventListener("blur", () => {
      if (input.isConnected) finish(true);
    });
    input.addEventListener("pointerdown", (event) => event.stopPropagation());
    return input;
  }

  // Changes.

  #writeText(box: TextBox, value: string): void {
    const picture = this.#picture();
    if (box.kind === "node") {
      const node = nodeById(picture, box.id);
      if (node) this.#apply(picture, setText(picture, node, value));
    } else {
      const edge = edgeById(picture, box.id);
      if (edge) this.#apply(picture, setLabel(picture, edge, value));
    }
  }

  #openTextBox(id: string): void {
    const picture = this.#picture();
    const node = nodeById(picture, id);
    const edge = edgeById(picture, id);
    if (node) {
      const box = this.#boxOf(picture, node);
      if (node.kind === "coordinate" || !box) return;
      this.#textBox = { id, kind: "node", value: node.text, at: box.centre };
    } else if (edge) {
      const [start, end] = [this.#endBox(picture, edge.from), this.#endBox(picture, edge.to)];
      if (!start || !end) return;
      const middle = {
        x: (start.centre.x + end.centre.x) / 2,
        y: (start.centre.y + end.centre.y) / 2 - LABEL_ABOVE,
      };
      this.#textBox = { id, kind: "edge", value: edge.label?.text ?? "", at: middle };
    }
    this.redraw();
  }

  #addNode(at?: Point): void {
    if (!this.usable) return;
    const picture = this.#picture();
    const place = at ?? newNodePlace(picture, nodeById(picture, this.selected));
    const { changes, name } = addNode(picture, place.x, place.y);
    if (!this.#apply(picture, changes)) return;
    const added = this.#picture().nodes.find((node) => node.name === name);
    this.selected = added?.id ?? null;
    this.#say(`Added node ${name} at ${shownPoint(place)}`);
    if (added) {
      const geometry = this.#geometry!;
      const centre = geometry.unitToView(place.x, place.y);
      this.#textBox = { id: added.id, kind: "node", value: "Node", at: centre };
    }
    this.redraw();
  }

  #connect(from: TikzNode, to: TikzNode): void {
    const picture = this.#picture();
    const edge = `e${picture.statements.length}.0`;
    if (!this.#apply(picture, connect(picture, from, to, this.arrow, this.colour))) return;
    const now = this.#picture();
    const named = (node: TikzNode) =>
      now.nodes.find((each) => each.statement === node.statement && each.kind === node.kind);
    this.selected = edge;
    this.#chain = { edge, from: named(from)?.id ?? from.id, to: named(to)?.id ?? to.id };
    this.#say(connectedMessage(nameOf(named(to) ?? to)));
    this.redraw();
  }

  #connectNext(): void {
    const picture = this.#picture();
    const chain = this.#chain;
    if (chain && chain.edge === this.selected) {
      const edge = edgeById(picture, chain.edge);
      const next = edge && followingNode(picture, chain.to, chain.from);
      if (!edge || !next) return;
      if (!this.#apply(picture, retarget(picture, edge, next))) return;
      const now = this.#picture();
      const renamed = now.nodes.find((node) => node.statement === next.statement) ?? next;
      this.#chain = { ...chain, to: renamed.id };
      this.#say(connectedMessage(nameOf(renamed)));
      return this.redraw();
    }
    const selected = nodeById(picture, this.selected);
    if (!selected) return this.#tell(SELECT_FIRST);
    const next = nextNode(picture, selected.id);
    if (!next || next.id === selected.id) return this.#tell(ADD_ANOTHER);
    this.#connect(selected, next);
  }

  #tell(message: string): void {
    this.#say(message);
    this.redraw();
  }

  #moveBy(dx: number, dy: number, fine: boolean): void {
    const picture = this.#picture();
    const node = nodeById(picture, this.selected);
    if (!node) return;
    if (!node.movable || !hasPlace(node)) return this.#tell(RELATIVE_NODE);
    const step = fine ? FINE_STEP : GRID_STEP;
    const target = {
      x: roundTo(node.x + dx * step, step / 10),
      y: roundTo(node.y + dy * step, step / 10),
    };
    this.#moveTo(picture, node, target);
  }

  #moveTo(picture: Picture, node: TikzNode & { x: number; y: number }, target: Point): void {
    if (!this.#apply(picture, move(picture, node, target.x, target.y))) return;
    const last = this.#lastMove;
    const origin =
      last?.id === node.id && last.body === this.#shownBody
        ? last.origin
        : { x: node.x, y: node.y };
    this.#lastMove = { id: node.id, origin, target, body: this.#shownBody };
    this.#say(`Moved to ${shownPoint(target)}`);
    this.redraw();
  }

  #remove(): void {
    const picture = this.#picture();
    if (!this.selected) return;
    if (!this.#apply(picture, remove(picture, [this.selected]))) return;
    this.selected = null;
    this.#chain = null;
    this.#tell("Deleted");
  }

  #chooseArrow(tips: string): void {
    const picture = this.#picture();
    const edge = edgeById(picture, this.selected);
    if (edge) this.#apply(picture, setArrow(picture, edge, tips));
    else this.arrow = tips;
    this.redraw();
  }

  #chooseColour(colour: string): void {
    const picture = this.#picture();
    const item = nodeById(picture, this.selected) ?? edgeById(picture, this.selected);
    if (item) this.#apply(picture, setColour(picture, item, colour));
    else this.colour = colour;
    this.redraw();
  }

  #describe(picture: Picture): void {
    const node = nodeById(picture, this.selected);
    const edge = edgeById(picture, this.selected);
    this.status = node ? describeNode(node) : edge ? describeEdge(picture, edge) : null;
  }

  // Pointer.

  #viewPoint(event: MouseEvent): Point {
    const rect = this.overlay.getBoundingClientRect();
    const geometry = this.#geometry!;
    return {
      x: ((event.clientX - rect.left) / (rect.width || 1)) * geometry.width,
      y: ((event.clientY - rect.top) / (rect.height || 1)) * geometry.height,
    };
  }

  /** The topmost node at `point`. */
  #nodeAt(picture: Picture, point: Point): TikzNode | null {
    for (const node of [...picture.nodes].reverse()) {
      const box = this.#boxOf(picture, node);
      const reach = node.kind === "coordinate" ? COORDINATE_REACH : NODE_REACH;
      if (box && holds(grown(box, reach), point)) return node;
    }
    return null;
  }

  #pressed(event: PointerEvent): void {
    if (event.button !== 0 || !this.usable) return;
    event.preventDefault();
    this.overlay.focus({ preventScroll: true });
    const picture = this.#picture();
    const point = this.#viewPoint(event);
    const target = event.target as Element;
    const handle = target.getAttribute("data-handle");
    if (handle) {
      this.#link = { from: handle, pointer: point };
      this.overlay.setPointerCapture(event.pointerId);
      return;
    }
    const edgeId = target.closest(".cm-tikz-edge")?.getAttribute("data-id");
    const node = this.#nodeAt(picture, point);
    if (node) {
      this.selected = node.id;
      this.#chain = null;
      if (node.movable && hasPlace(node)) {
        const origin = { x: node.x, y: node.y };
        this.#drag = { id: node.id, start: point, origin, target: origin, moved: false };
        this.#drag.moved = false;
        this.overlay.setPointerCapture(event.pointerId);
        this.#fine = event.altKey;
      }
    } else if (edgeId) {
      this.selected = edgeId;
      this.#describe(picture);
    } else {
      this.selected = null;
      this.#chain = null;
      this.status = null;
    }
    this.redraw();
  }

  #fine = false;

  #moved(event: PointerEvent): void {
    const point = this.#viewPoint(event);
    if (this.#link) {
      this.#link.pointer = point;
      return this.#paintOverlay(this.#picture());
    }
    const drag = this.#drag;
    if (!drag || !this.#geometry) return;
    const offset = this.#geometry.deltaToUnits(point.x - drag.start.x, point.y - drag.start.y);
    const step = this.#fine || event.altKey ? FINE_STEP : GRID_STEP;
    drag.target = {
      x: roundTo(drag.origin.x + offset.x, step),
      y: roundTo(drag.origin.y + offset.y, step),
    };
    drag.moved ||= Math.hypot(point.x - drag.start.x, point.y - drag.start.y) > DRAG_THRESHOLD;
    if (!drag.moved) return;
    this.status = shownPoint(drag.target);
    this.#paintOverlay(this.#picture());
    this.#paintStatus(this.#picture());
  }

  #released(event: PointerEvent): void {
    const picture = this.#picture();
    if (this.#link) {
      const from = nodeById(picture, this.#link.from);
      const to = this.#nodeAt(picture, this.#viewPoint(event));
      this.#link = null;
      if (from && to && to.id !== from.id) return this.#connect(from, to);
      return this.redraw();
    }
    const drag = this.#drag;
    this.#drag = null;
    if (!drag) return;
    const node = nodeById(picture, drag.id);
    const still = drag.target.x === drag.origin.x && drag.target.y === drag.origin.y;
    if (!node || !hasPlace(node) || !drag.moved || still) {
      this.#describe(picture);
      return this.redraw();
    }
    this.#moveTo(picture, node, drag.target);
  }

  #doubleClicked(event: MouseEvent): void {
    if (!this.usable) return;
    const picture = this.#picture();
    const point = this.#viewPoint(event);
    const node = this.#nodeAt(picture, point);
    const edgeId = (event.target as Element).closest(".cm-tikz-edge")?.getAttribute("data-id");
    if (node || edgeId) {
      this.selected = node?.id ?? edgeId!;
      return this.#openTextBox(this.selected);
    }
    const units = this.#geometry!.viewToUnits(point);
    this.#addNode({ x: roundTo(units.x, GRID_STEP), y: roundTo(units.y, GRID_STEP) });
  }

  // Keys.

  #key(event: KeyboardEvent): void {
    if (event.target !== this.overlay) return;
    const command = isMac() ? event.metaKey : event.ctrlKey;
    const arrows: Record<string, [number, number]> = {
      ArrowLeft: [-1, 0],
      ArrowRight: [1, 0],
      ArrowUp: [0, 1],
      ArrowDown: [0, -1],
    };
    const handled = () => {
      event.preventDefault();
      event.stopPropagation();
    };
    if (command) {
      if (event.code === "KeyZ" && !event.shiftKey) this.#block?.undo();
      else if ((event.code === "KeyZ" && event.shiftKey) || event.code === "KeyY")
        this.#block?.redo();
      else return;
      return handled();
    }
    if (event.altKey && !(event.code in arrows)) return;
    const picture = this.#picture();
    if (event.code in arrows) {
      if (!this.usable) return;
      handled();
      const [dx, dy] = arrows[event.code];
      return this.#moveBy(dx, dy, event.shiftKey || event.altKey);
    }
    switch (event.code) {
      case "Tab": {
        const next = stepItem(picture, this.selected, event.shiftKey ? -1 : 1);
        this.selected = next;
        this.#describe(picture);
        this.redraw();
        if (next) handled();
        return;
      }
      case "Enter":
      case "NumpadEnter":
        handled();
        if (this.selected) this.#openTextBox(this.selected);
        return;
      case "KeyE":
        handled();
        if (this.usable) this.#connectNext();
        return;
      case "KeyN":
        handled();
        return this.#addNode();
      case "Delete":
      case "Backspace":
        handled();
        return this.#remove();
      case "Escape":
        handled();
        if (this.selected) {
          this.selected = null;
          this.#chain = null;
          this.status = null;
          return this.redraw();
        }
        return this.#block?.close();
    }
  }
}
