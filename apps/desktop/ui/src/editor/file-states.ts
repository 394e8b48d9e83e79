import { EditorState, type Extension, type StateEffect } from "@codemirror/state";
import { EditorView, type ViewUpdate } from "@codemirror/view";
import type { Range } from "@/latex/scan/ranges";
import type { Buffer } from "@/session/buffer.svelte";
import type { EditorMode } from "@/settings/editor-modes";
import { commonFeatures, modeFeatures, presentationOf } from "./composition";
import { editorHost, fileSetup, projectData } from "./context";
import type { EditorHost, FileSetup, ProjectData } from "./context";
import { figureDrops } from "./figures";
import { firstStretch, reachOf } from "./drawn-first";
import { FileState } from "./file-state";
import { focusDimming } from "./source/focus-dimming";

/** What the settings and the session decide for all files alike. */
export interface Setup {
  mode: EditorMode;
  root: string | null;
  dimParagraphs: boolean;
  readOnly: boolean;
  data: ProjectData;
}

const NESTED = EditorView.editorAttributes.of({ class: "cm-nested" });
const READ_ONLY = [EditorState.readOnly.of(true), EditorView.editable.of(false)];

/** The editor states of a session's buffers, kept equal to them and configured alike. */
export class FileStates {
  readonly #host: EditorHost;
  readonly #onUpdate: (file: FileState, update: ViewUpdate) => void;
  readonly #files = new Map<Buffer, FileState>();
  readonly #modes = modeFeatures();
  readonly #dimming = focusDimming(true);
  readonly #figureDrops = figureDrops();
  readonly #features: Extension;
  #setup: Setup;

  constructor(
    host: EditorHost,
    setup: Setup,
    onUpdate: (file: FileState, update: ViewUpdate) => void,
  ) {
    this.#host = host;
    this.#setup = setup;
    this.#onUpdate = onUpdate;
    this.#features = [editorHost.of(host), commonFeatures()];
  }

  get setup(): Setup {
    return this.#setup;
  }

  get all(): FileState[] {
    return [...this.#files.values()];
  }

  find(buffer: Buffer): FileState | undefined {
    return this.#files.get(buffer);
  }

  /** The buffer's state, made when it has none, so that edits of the buffer join its undo history. */
  keep(buffer: Buffer): FileState {
    return this.find(buffer) ?? this.#create(buffer);
  }

  /** Shows the buffer in `view`, in the state it was last seen in. */
  show(buffer: Buffer, view: EditorView, nested: boolean): FileState {
    const file = this.keep(buffer);
    this.#configure(file, nested);
    file.showIn(view);
    return file;
  }

  /** Configures the shown files anew; the others catch up when they are shown again. */
  /**
   * `effectsFor` gives the effects that go with the new configuration of the file in a view, and
   * `firstFor` the stretch of it to draw first.
   */
  reconfigure(
    setup = this.#setup,
    effectsFor: (view: EditorView) => readonly StateEffect<unknown>[] = () => [],
    firstFor: (view: EditorView) => Range | null = () => null,
  ): void {
    this.#setup = setup;
    for (const file of this.all) {
      const nested = file.state.facet(fileSetup).nested;
      if (file.view) this.#configure(file, nested, effectsFor(file.view), firstFor(file.view));
    }
  }

  /**
   * Draws all of a file that was configured with a stretch to draw first. The lines in view stay
   * where they are: the new heights above them are laid out in the same update, which would
   * otherwise draw other lines first at the old scroll position and measure its way back.
   */
  drawRest(file: FileState): void {
    if (!reachOf(file.state)) return;
    const place = file.view ? [file.view.scrollSnapshot()] : [];
    this.#configure(file, file.state.facet(fileSetup).nested, place);
  }

  forget(buffer: Buffer): void {
    this.#files.delete(buffer);
  }

  #create(buffer: Buffer): FileState {
    const file: FileState = new FileState({
      buffer,
      features: this.#features,
      onEdit: (text) => this.#host.session.buffers.typed(buffer, text),
      onUpdate: (update) => this.#onUpdate(file, update),
    });
    this.#files.set(buffer, file);
    return file;
  }

  #configure(
    file: FileState,
    nested: boolean,
    effects: readonly StateEffect<unknown>[] = [],
    first: Range | null = null,
  ): void {
    const { mode, root, dimParagraphs, readOnly, data } = this.#setup;
    const setup = unchangedOr(file.state.facet(fileSetup), {
      path: file.buffer.path,
      root,
      mode,
      nested,
    });
    file.configure(
      [
        fileSetup.of(setup),
        projectData.of(data),
        // Cards have no paragraphs to dim.
        dimParagraphs && presentationOf(setup) !== "bibliography" ? this.#dimming : [],
        this.#modes[presentationOf(setup)],
        this.#host.session.project.kindOf(setup.path) === "tex" ? this.#figureDrops : [],
        nested ? NESTED : [],
        readOnly ? READ_ONLY : [],
        first ? firstStretch.of(first) : [],
      ],
      effects,
    );
  }
}

/** Features compare the setup by identity. */
function unchangedOr(before: FileSetup, after: FileSetup): FileSetup {
  const keys = Object.keys(after) as (keyof FileSetup)[];
  return keys.every((key) => before[key] === after[key]) ? before : after;
}
