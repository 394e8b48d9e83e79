/** The rendered TikZ picture below its code, with the first problem of its last rendering. */
import type { EditorView } from "@codemirror/view";
import { classNames, element } from "@/kit/element";
import type { Block } from "@/latex/blocks/block";
import { editorHost } from "../../context";
import { enterBlock } from "../runtime";
import { BlockWidget, placeholder } from "../widgets/widget";
import { pictureSlot, type RenderContext, type RenderState } from "./picture-renderer";

export interface TikzBlock {
  key: string;
  /** The picture's code, to render. */
  body: string;
  active: boolean;
}

export const NO_TEX =
  "TikZ previews need a TeX distribution, and none is installed on this computer.";
const BROKEN = "The picture has an error, so there's nothing to show yet.";
const RENDERING = "Rendering the picture";
const POINT_PIXELS = 1.6;
const CONTEXT_SHOWN = 28;

/** Puts the cursor on `line` of the picture, counted from its first line. */
export type ShowLine = (view: EditorView, root: HTMLElement, line: number) => void;

function contextOf(view: EditorView): RenderContext {
  const host = view.state.facet(editorHost);
  const project = host?.session.project;
  return {
    project: () => project?.dir ?? null,
    root: () => project?.root ?? null,
    rootText: async () => (project?.root ? host!.session.buffers.read(project.root) : ""),
  };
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

function drawState(
  area: HTMLElement,
  state: RenderState,
  view: EditorView,
  root: HTMLElement,
  showLine: ShowLine,
) {
  const { picture, errors, unavailable, updating } = state;
  const children: HTMLElement[] = [];
  if (picture?.address) {
    const frame = element("div", "cm-tikz-picture");
    const image = Object.assign(element("img", "cm-tikz-image"), {
      src: picture.address,
      alt: "Rendered TikZ picture",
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
  else children.push(placeholder(RENDERING));
  if (errors.length > 0 && !unavailable) children.push(problemElement(state, view, root, showLine));
  area.replaceChildren(...children);
  view.requestMeasure();
}

export class TikzPreview extends BlockWidget<TikzBlock> {
  constructor(
    data: TikzBlock,
    readonly showLine: ShowLine,
  ) {
    super(data);
  }

  override get estimatedHeight(): number {
    return 180;
  }

  protected get classes(): string {
    return classNames("cm-diagram-preview", { "cm-block-active": this.data.active });
  }

  /** Into the code, at its end, where a new statement goes. */
  protected override press(view: EditorView, block: Block): void {
    enterBlock(view, block, true);
  }

  protected paint(root: HTMLElement, view: EditorView): void {
    root.dataset.key = this.data.key;
    const area = element("div", "cm-tikz-area");
    root.append(area);
    const slot = pictureSlot(this.data.key);
    const draw = () => drawState(area, slot.state, view, root, this.showLine);
    slot.listen(() => {
      if (!area.isConnected && !root.isConnected) return false;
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
