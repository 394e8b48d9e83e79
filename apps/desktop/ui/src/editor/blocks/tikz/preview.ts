/** The rendered TikZ picture below its code, with the first problem of its last rendering. */
import { redo, undo } from "@codemirror/commands";
import type { EditorView } from "@codemirror/view";
import { classNames, element } from "@/kit/element";
import { BoundedCache } from "@/latex/scan/bounded-cache";
import type { Block } from "@/latex/blocks/block";
import { renderBody } from "@/latex/tikz/edits";
import { read } from "@/latex/tikz/picture";
import { editorHost, fileSetup } from "../../context";
import { documentText } from "../../source/syntax";
import { refreshBlocks } from "../field";
import { blockFor, enterBlock, placeCursor, selectBlock } from "../runtime";
import { BlockWidget, placeholder } from "../widgets/widget";
import { TikzCanvas, type CanvasBlock } from "./canvas";
import { storedSize } from "./picture-sizes";
import {
  pictureSlot,
  recheckPictures,
  type RenderContext,
  type RenderState,
} from "./picture-renderer";

export interface TikzBlock {
  key: string;
  /** The picture's code, to render. */
  body: string;
  active: boolean;
  /** The canvas is open. */
  visual: boolean;
  editable: boolean;
}

export const NO_TEX =
  "TikZ previews need a TeX distribution, and none is installed on this computer.";
const BROKEN = "The picture has an error, so there's nothing to show yet.";
const RENDERING = "Rendering the picture";
const POINT_PIXELS = 1.6;
const CONTEXT_SHOWN = 28;

/** Puts the cursor on `line` of the picture, counted from its first line. */
export type ShowLine = (view: EditorView, root: HTMLElement, line: number) => void;

const CANVASES_KEPT = 50;
const HEIGHTS_KEPT = 300;
const ESTIMATED_HEIGHT = 180;
/** How long a widget painted off the page may wait to be put on it. */
const DETACHED_MS = 1000;
/** The pictures whose canvas is open, page-wide, and the canvases with their selection. */
const openCanvases = new Set<string>();
const canvases = new Map<string, TikzCanvas>();

export function isCanvasOpen(key: string): boolean {
  return openCanvases.has(key);
}

function canvasFor(key: string): TikzCanvas {
  let canvas = canvases.get(key);
  if (!canvas) {
    canvas = new TikzCanvas(
      `cm-tikz-help-${canvases.size}-${Math.random().toString(36).slice(2, 8)}`,
    );
    canvases.set(key, canvas);
    for (const old of canvases.keys()) {
      if (canvases.size <= CANVASES_KEPT) break;
      if (!openCanvases.has(old)) canvases.delete(old);
    }
  }
  return canvas;
}

/** Opens or closes the canvas of `key`; once open, the canvas takes the focus. */
export function setCanvasOpen(view: EditorView, key: string, open: boolean): void {
  if (open === openCanvases.has(key)) return;
  if (open) openCanvases.add(key);
  else openCanvases.delete(key);
  view.dispatch({ effects: refreshBlocks.of(null) });
  if (!open) return;
  let frames = 0;
  const tryFocus = () => {
    if (canvases.get(key)?.focus() || ++frames > 30) return;
    requestAnimationFrame(tryFocus);
  };
  tryFocus();
}

/** The last height of each preview, page-wide, so that one drawn anew keeps its room. */
const heights = new BoundedCache<string, number>(HEIGHTS_KEPT);
const measurer =
  typeof ResizeObserver === "undefined"
    ? null
    : new ResizeObserver((entries) => {
        for (const { target } of entries) {
          const root = target as HTMLElement;
          if (!root.isConnected) measurer?.unobserve(root);
          else if (root.dataset.key) {
            heights.set(root.dataset.key, Math.round(root.getBoundingClientRect().height));
          }
        }
      });

/** Sessions whose main file is watched for changes to the preamble. */
const watched = new WeakSet<object>();

function contextOf(view: EditorView): RenderContext {
  const host = view.state.facet(editorHost);
  const project = host?.session.project;
  if (host && !watched.has(host.session)) {
    watched.add(host.session);
    host.session.buffers.observe({
      edited: (buffer) => {
        if (buffer.path === host.session.project.root) recheckPictures();
      },
    });
  }
  return {
    project: () => project?.dir ?? null,
    root: () => project?.root ?? null,
    rootText: async () => (project?.root ? host!.session.buffers.read(project.root) : ""),
  };
}

function isVisualMode(view: EditorView): boolean {
  return view.state.facet(fileSetup).mode === "visual";
}

/** What TeX pointed at: the last command at its end, else its last characters. */
export function shownContext(context: string): string {
  const command = /\\[A-Za-z@]+\s*$/.exec(context);
  if (command) return command[0].trim();
  return context.length > CONTEXT_SHOWN ? `...${context.slice(-CONTEXT_SHOWN)}` : context;
}

function problemElement(
  state: RenderState,
  view: EditorView,
  root: HTMLElement,
  showLine: ShowLine,
) {
  const [first] = state.errors;
  const problem = element("div", "cm-tikz-problem");
  problem.setAttribute("role", "status");
  if (first.preamble) {
    problem.append(
      element("span", "cm-tikz-problem-place", "Preamble"),
      element(
        "span",
        "cm-tikz-problem-message",
        `The preamble doesn't build on its own: ${first.message}`,
      ),
    );
    return problem;
  }
  if (first.line !== null)
    problem.append(element("span", "cm-tikz-problem-place", `Line ${first.line}`));
  problem.append(element("span", "cm-tikz-problem-message", first.message));
  if (first.context)
    problem.append(element("code", "cm-tikz-problem-context", shownContext(first.context)));
  if (first.line !== null) {
    const line = first.line;
    const button = element("button", "button small cm-tikz-show-line", "Show line");
    button.type = "button";
    button.addEventListener("click", () => showLine(view, root, line));
    problem.append(button);
  }
  return problem;
}

/** The room of a picture not yet shown, when its size is known from before. */
function sizedPlaceholder(body: string): HTMLElement | null {
  const size = storedSize(body);
  if (!size) return null;
  const frame = element("div", "cm-tikz-picture cm-tikz-waiting", placeholder(RENDERING));
  frame.setAttribute("role", "status");
  frame.style.width = `min(100%, ${Math.round(size.x * POINT_PIXELS)}px)`;
  frame.style.aspectRatio = `${size.x} / ${size.y}`;
  return frame;
}

function drawState(
  area: HTMLElement,
  body: string,
  state: RenderState,
  view: EditorView,
  root: HTMLElement,
  showLine: ShowLine,
  canvas: { canvas: TikzCanvas; block: CanvasBlock } | null,
) {
  const { picture, errors, unavailable, updating } = state;
  const children: HTMLElement[] = [];
  let frame: HTMLElement | null = null;
  if (picture?.address) {
    frame = element("div", "cm-tikz-picture");
    const image = Object.assign(element("img", "cm-tikz-image"), {
      src: picture.address,
      alt: canvas ? "" : "Rendered TikZ picture",
      draggable: false,
    });
    if (picture.size) {
      frame.style.width = `min(100%, ${Math.round(picture.size.x * POINT_PIXELS)}px)`;
      frame.style.aspectRatio = `${picture.size.x} / ${picture.size.y}`;
    }
    image.addEventListener("load", () => view.requestMeasure());
    frame.append(image);
    children.push(frame);
    if (updating) children.push(element("span", "cm-tikz-updating", "Updating"));
  } else if (unavailable) children.push(placeholder(NO_TEX));
  else if (errors.length > 0) children.push(placeholder(BROKEN));
  else children.push(sizedPlaceholder(body) ?? placeholder(RENDERING));
  if (errors.length > 0 && !unavailable) children.push(problemElement(state, view, root, showLine));
  area.replaceChildren(...children);
  if (canvas) {
    canvas.canvas.mount(area, frame, picture?.marks ?? [], picture?.body ?? "", canvas.block);
  }
  view.requestMeasure();
}

/** What the canvas does with the picture, found anew in the document each time. */
function canvasBlock(view: EditorView, root: HTMLElement, key: string): CanvasBlock {
  const code = () => {
    const block = blockFor(view, root);
    return block ? { block, code: documentText(view.state).slice(block.from, block.to) } : null;
  };
  return {
    picture: () => read(code()?.code ?? ""),
    apply(picture, changes) {
      const found = code();
      if (!found || view.state.readOnly || found.code !== picture.source) return false;
      const { from } = found.block;
      view.dispatch({
        changes: changes.map((change) => ({
          ...change,
          from: change.from + from,
          to: change.to + from,
        })),
        userEvent: "input.diagram",
      });
      const now = code();
      if (now) pictureSlot(key).request(renderBody(read(now.code)), contextOf(view));
      return true;
    },
    close() {
      setCanvasOpen(view, key, false);
      const block = blockFor(view, root);
      if (block) placeCursor(view, Math.min(block.to + 1, view.state.doc.length));
      else view.focus();
    },
    undo: () => undo(view),
    redo: () => redo(view),
    pendingEdits: view.state.facet(editorHost)?.pendingEdits,
  };
}

export class TikzPreview extends BlockWidget<TikzBlock> {
  constructor(
    data: TikzBlock,
    readonly showLine: ShowLine,
  ) {
    super(data);
  }

  override get estimatedHeight(): number {
    return heights.get(this.data.key) ?? ESTIMATED_HEIGHT;
  }

  protected get classes(): string {
    return classNames("cm-diagram-preview", {
      "cm-block-active": this.data.active,
      "cm-diagram-visual": this.data.visual,
    });
  }

  /** Into the code, at its end, where a new statement goes; in visual mode, the block. */
  protected override press(view: EditorView, block: Block): void {
    if (this.data.visual) return;
    if (isVisualMode(view)) selectBlock(view, block);
    else enterBlock(view, block, true);
  }

  protected paint(root: HTMLElement, view: EditorView): void {
    const { key, visual, editable } = this.data;
    root.dataset.key = key;
    const remembered = heights.get(key);
    if (remembered !== undefined) root.style.minHeight = `${remembered}px`;
    measurer?.observe(root);
    const area = element("div", "cm-tikz-area");
    root.append(area);
    area.addEventListener("dblclick", (event) => {
      if (visual || !editable || !isVisualMode(view)) return;
      if ((event.target as Element).closest("button, a, input")) return;
      setCanvasOpen(view, key, true);
    });
    const slot = pictureSlot(key);
    const canvas = visual ? { canvas: canvasFor(key), block: canvasBlock(view, root, key) } : null;
    const draw = () => {
      drawState(area, this.data.body, slot.state, view, root, this.showLine, canvas);
      // Until something is shown; from then on the picture sets the height, also a smaller one.
      const { picture, errors, unavailable } = slot.state;
      if (picture?.address || errors.length > 0 || unavailable) root.style.minHeight = "";
    };
    // The widget is painted before it is on the page, and may be painted again in place.
    const painted = performance.now();
    let shown = false;
    slot.listen(() => {
      if (root.isConnected) shown = true;
      else if (shown || performance.now() - painted > DETACHED_MS) return false;
      if (area.parentNode !== root) return false;
      draw();
      return true;
    });
    draw();
    slot.request(this.data.body, contextOf(view));
  }
}

export class TikzHead extends BlockWidget<{ label: string }> {
  override get estimatedHeight(): number {
    return 22;
  }

  protected get classes(): string {
    return "cm-diagram-head cm-block-active";
  }

  protected paint(root: HTMLElement): void {
    root.append(element("span", "cm-diagram-source-label", this.data.label));
  }
}
