/** A figure whose graphic is the PDF of a Mermaid diagram, drawn live and edited in place. */
import type { EditorView } from "@codemirror/view";
import { listen } from "@/bridge/events";
import { projectService } from "@/bridge/project";
import type { ProjectChanges } from "@/bridge/watch";
import { classNames, element } from "@/kit/element";
import { isMac } from "@/kit/platform";
import { editorHost } from "../../context";
import { picturesFor } from "../pictures";
import { blockFor, selectBlock } from "../runtime";
import { pictureElement } from "../widgets/picture";
import { SelectableWidget, placeholder } from "../widgets/widget";
import { exportDiagram, exportIfStale, pendingCreation, saveDiagram } from "./diagram-files";
import { drawDiagram, type Drawn } from "./draw";
import { themeStyle } from "./theme";

export interface MermaidFigure {
  /** Stands for the figure while the document changes around it. */
  key: string;
  /** The diagram's text file, relative to the project. */
  source: string;
  /** The PDF beside it. */
  output: string;
  /** The graphic as the document names it. */
  graphic: string;
  /** Of the line, from 0.1 to 1. */
  fraction: number;
  selected: boolean;
}

type SaveState = "idle" | "saving" | "failed";

const DRAW_DELAY_MS = 120;
const SAVE_DELAY_MS = 500;

/** The height of the editor for `text`, up to a point from where it scrolls. */
function rowsFor(text: string): number {
  return Math.min(18, Math.max(4, text.split("\n").length + 1));
}

function randomPrefix(): string {
  return `orvu${Math.random().toString(36).slice(2, 8).padEnd(6, "0")}`;
}

class DiagramView {
  text = "";
  saved = "";
  read = false;
  drawn: Extract<Drawn, { ok: true }> | null = null;
  problem: Extract<Drawn, { ok: false }> | null = null;
  editing = false;
  saveState: SaveState = "idle";
  #generation = 0;
  #drawTimer: ReturnType<typeof setTimeout> | null = null;
  #saveTimer: ReturnType<typeof setTimeout> | null = null;
  #address: string | null = null;
  readonly #prefix = randomPrefix();

  /** Moves from widget to widget of its figure, so that an open editor stays open. */
  readonly root = element("div", "cm-diagram-mermaid-body");
  readonly #unlisten: () => void;

  constructor(
    readonly view: EditorView,
    public figure: MermaidFigure,
  ) {
    this.root.dataset.diagramEditor = "";
    this.root.addEventListener("orvu-edit-diagram", () => this.open());
    this.#unlisten = listen<ProjectChanges>("project://changed", ({ project, changes }) => {
      const touched = changes.some(({ path }) => path === this.figure.source);
      // A file that can't be read now keeps the drawing it had.
      if (project === this.project && touched) void this.reread().catch(() => undefined);
    });
    this.paint();
    // A diagram file that can't be read leaves the figure's own picture, its last PDF.
    this.load().catch(() => this.#fallback());
  }

  /** Saves what was typed and stops listening. */
  destroy(): void {
    this.#unlisten();
    if (this.#drawTimer) clearTimeout(this.#drawTimer);
    void this.save();
    if (this.#address) URL.revokeObjectURL(this.#address);
  }

  #fellBack = false;

  #fallback(): void {
    this.#fellBack = true;
    const { graphic, source, fraction } = this.figure;
    const picture = pictureElement(this.view, { file: graphic, version: 0 }, source);
    picture.style.width = `${Math.round(fraction * 100)}%`;
    this.root.replaceChildren(picture);
    this.view.requestMeasure();
  }

  get project(): string | null {
    return this.view.state.facet(editorHost)?.session.project.dir ?? null;
  }

  async load(): Promise<void> {
    const project = this.project;
    if (!project) return;
    await pendingCreation(this.figure.source).catch(() => undefined);
    this.text = this.saved = await projectService.readText(project, this.figure.source);
    this.read = true;
    // An editor opened while the file was on its way shows it now, and takes typing from now on.
    const field = this.root.querySelector("textarea");
    if (field) {
      field.value = this.text;
      field.rows = rowsFor(this.text);
      field.readOnly = false;
    }
    await this.draw();
    if (await exportIfStale(project, this.figure.source, this.text)) this.#changed();
    if (this.#rereadAfterLoad) await this.reread();
  }

  /** Takes in what another program wrote, unless the user has text of their own to save. */
  async reread(): Promise<void> {
    const project = this.project;
    if (!this.read) {
      this.#rereadAfterLoad = true;
      return;
    }
    if (!project || this.text !== this.saved) return;
    const text = await projectService.readText(project, this.figure.source);
    if (text === this.saved || this.text !== this.saved) return;
    this.text = this.saved = text;
    const field = this.root.querySelector("textarea");
    if (field) field.value = text;
    await this.draw();
    // The writer may have left the PDF behind its text, as a pull of the source alone does, and an
    // export of the text read before may have come after it.
    if (await exportDiagram(project, this.figure.source, text)) this.#changed();
  }

  /** A change came while the file was being read, so what was read may be old. */
  #rereadAfterLoad = false;

  async draw(): Promise<void> {
    const generation = ++this.#generation;
    const drawn = await drawDiagram(this.text, false, this.#prefix);
    if (generation !== this.#generation) return;
    if (drawn.ok) {
      this.drawn = drawn;
      this.problem = null;
    } else this.problem = drawn;
    this.paint();
  }

  typed(text: string): void {
    this.text = text;
    this.#pendingEdits?.hold(this.#handOver);
    if (this.#drawTimer) clearTimeout(this.#drawTimer);
    if (this.#saveTimer) clearTimeout(this.#saveTimer);
    this.#drawTimer = setTimeout(() => void this.draw(), DRAW_DELAY_MS);
    this.#saveTimer = setTimeout(() => void this.save(), SAVE_DELAY_MS);
  }

  get #pendingEdits() {
    return this.view.state.facet(editorHost)?.pendingEdits;
  }

  /** Saves what was typed at once, and waits for a save already on its way. */
  readonly #handOver = async () => {
    await this.save();
    await this.#writing;
  };

  /** The latest save on its way; it reports its own failure. */
  #writing: Promise<unknown> = Promise.resolve();
  #saves = 0;
  /** The text of the latest save still on its way, which the file is about to hold. */
  #saving: string | null = null;

  async save(): Promise<void> {
    if (this.#saveTimer) clearTimeout(this.#saveTimer);
    const project = this.project;
    const text = this.text;
    if (!project || !this.read || text === (this.#saving ?? this.saved)) return;
    this.saveState = "saving";
    this.#paintState();
    const ticket = ++this.#saves;
    this.#saving = text;
    let state: SaveState = "idle";
    try {
      const saving = saveDiagram(project, this.figure.source, text, () => {
        this.saved = text;
      });
      this.#writing = saving.catch(() => undefined);
      if (await saving) this.#changed();
    } catch {
      state = "failed";
    }
    // A save begun since shows its own state.
    if (ticket !== this.#saves) return;
    if (this.text === this.saved) this.#pendingEdits?.release(this.#handOver);
    this.#saving = null;
    this.saveState = state;
    this.#paintState();
  }

  #changed(): void {
    picturesFor(this.view.state)?.changed(this.figure.output);
  }

  #stateElement: HTMLElement | null = null;

  #paintState(): void {
    if (!this.#stateElement) return;
    this.#stateElement.textContent =
      this.saveState === "saving"
        ? "Saving"
        : this.saveState === "failed"
          ? "Couldn't save the file"
          : "Saved";
  }

  paint(): void {
    if (this.#fellBack) return this.#fallback();
    if (this.editing && this.view.state.readOnly) return this.close();
    const { source, fraction } = this.figure;
    const area = element("div", "cm-diagram-mermaid-area");
    area.addEventListener("dblclick", () => this.open());
    if (this.drawn) {
      if (this.#address) URL.revokeObjectURL(this.#address);
      this.#address = URL.createObjectURL(new Blob([this.drawn.svg], { type: "image/svg+xml" }));
      const image = Object.assign(element("img", "cm-diagram-mermaid-picture"), {
        src: this.#address,
        alt: `Mermaid diagram from ${source}`,
        draggable: false,
      });
      image.setAttribute("style", themeStyle());
      const { width, height } = this.drawn;
      image.style.width = `min(${Math.round(width * 1.1)}px, ${Math.round(fraction * 100)}%)`;
      if (width > 0 && height > 0) image.style.aspectRatio = `${width} / ${height}`;
      area.append(image);
    } else {
      const note = this.read
        ? this.problem
          ? "The diagram has an error, so there's nothing to show yet."
          : "Drawing the diagram"
        : "Loading the diagram";
      area.append(placeholder(note));
    }
    const parts: HTMLElement[] = [area];
    if (this.read && this.problem) {
      const problem = element("div", "cm-tikz-problem");
      if (this.problem.line !== null) {
        problem.append(element("span", "cm-tikz-problem-place", `Line ${this.problem.line}`));
      }
      problem.append(element("span", "cm-tikz-problem-message", this.problem.message));
      parts.push(problem);
    }
    // The open editor stays in place, so that a new drawing keeps its focus and selection.
    const controls = this.editing ? (this.#editorElement ??= this.#editor()) : this.#editButton();
    for (const child of [...this.root.children]) if (child !== controls) child.remove();
    this.root.prepend(...parts);
    if (controls && !controls.isConnected) this.root.append(controls);
    this.view.requestMeasure();
  }

  #editorElement: HTMLElement | null = null;

  #editButton(): HTMLElement | null {
    if (this.view.state.readOnly) return null;
    const edit = element("button", "button small cm-diagram-edit", "Edit diagram");
    edit.type = "button";
    edit.title = `Edit the Mermaid source (${isMac() ? "⌘⌥E" : "Ctrl+Alt+E"})`;
    edit.addEventListener("click", () => this.open());
    return edit;
  }

  open(): void {
    if (this.view.state.readOnly || this.editing) return;
    this.editing = true;
    this.paint();
    this.root.querySelector("textarea")?.focus();
    void this.reread().catch(() => undefined);
  }

  close(): void {
    this.editing = false;
    this.#editorElement = null;
    void this.save();
    this.paint();
  }

  /** "Done" and Escape: saves, and leaves the figure selected in the editor. */
  #done(): void {
    this.close();
    const block = blockFor(this.view, this.root);
    if (block) selectBlock(this.view, block);
  }

  #editor(): HTMLElement {
    const { source } = this.figure;
    this.#stateElement = element("span", "cm-diagram-save-state");
    this.#paintState();
    const done = element("button", "button small", "Done");
    done.type = "button";
    done.addEventListener("click", () => this.#done());
    const head = element(
      "div",
      "cm-diagram-editor-head",
      element("code", "", source),
      this.#stateElement,
      done,
    );
    const field = element("textarea", "cm-diagram-source");
    field.value = this.text;
    field.spellcheck = false;
    field.setAttribute("aria-label", `Mermaid source in ${source}`);
    field.rows = rowsFor(this.text);
    // What was typed before the file's text came would go, or would write over the file unseen.
    field.readOnly = !this.read;
    field.addEventListener("input", () => this.typed(field.value));
    field.addEventListener("blur", () => void this.save());
    field.addEventListener("keydown", (event) => {
      event.stopPropagation();
      if (event.code === "Escape") {
        event.preventDefault();
        this.#done();
      } else if (event.code === "Tab" && !event.shiftKey && !field.readOnly) {
        event.preventDefault();
        field.setRangeText("  ", field.selectionStart, field.selectionEnd, "end");
        this.typed(field.value);
      }
    });
    const hint = element(
      "p",
      "cm-diagram-hint",
      `Changes save to ${source} and the PDF next to it. Press Escape when you're done.`,
    );
    return element("div", "cm-diagram-editor", head, field, hint);
  }
}

export class MermaidWidget extends SelectableWidget<MermaidFigure> {
  override get estimatedHeight(): number {
    return 260;
  }

  protected get classes(): string {
    return classNames("cm-block-figure cm-diagram-mermaid", {
      "cm-block-selected": this.data.selected,
    });
  }

  protected paint(root: HTMLElement, view: EditorView): void {
    root.dataset.source = this.data.source;
    const diagram = diagramFor(view, this.data);
    const focused = document.activeElement;
    const field = focused instanceof HTMLTextAreaElement ? focused : null;
    const selection = field && ([field.selectionStart, field.selectionEnd] as const);
    const hadFocus = focused instanceof HTMLElement && diagram.root.contains(focused);
    root.append(diagram.root);
    if (hadFocus) {
      focused.focus();
      if (field && selection) field.setSelectionRange(...selection);
    }
    diagram.paint();
  }

  override destroy(dom: HTMLElement): void {
    const diagram = dom.querySelector(".cm-diagram-mermaid-body");
    // A widget drawn anew takes the diagram over within the frame.
    requestAnimationFrame(() => {
      if (diagram && !diagram.isConnected) enders.get(diagram)?.();
    });
  }
}

/** The diagram of each figure, by its key, for each editor. */
const diagrams = new WeakMap<EditorView, Map<string, DiagramView>>();
/** How to end the diagram that each element shows. */
const enders = new WeakMap<Element, () => void>();

function diagramFor(view: EditorView, figure: MermaidFigure): DiagramView {
  let shown = diagrams.get(view);
  if (!shown) diagrams.set(view, (shown = new Map()));
  const known = shown.get(figure.key);
  if (known?.figure.source === figure.source) {
    known.figure = figure;
    return known;
  }
  known?.destroy();
  const made = new DiagramView(view, figure);
  shown.set(figure.key, made);
  enders.set(made.root, () => {
    made.destroy();
    if (shown.get(figure.key) === made) shown.delete(figure.key);
  });
  return made;
}
