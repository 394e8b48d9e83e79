import { isolateHistory } from "@codemirror/commands";
import {
  Compartment,
  EditorState,
  type Extension,
  type StateEffect,
  type TransactionSpec,
} from "@codemirror/state";
import { EditorView, type ViewUpdate } from "@codemirror/view";
import { singleChange, type Change } from "@/latex/scan/changes";
import type { Buffer } from "@/session/buffer.svelte";
import { startPosition } from "./context";
import { documentText } from "./source/syntax";

const setupSlot = new Compartment();

export interface FileStateOptions {
  buffer: Buffer;
  /** The features that never change. */
  features: Extension;
  /** Hands a text typed in the editor to the session; it differs from the one handed before. */
  onEdit(text: string): void;
  onUpdate(update: ViewUpdate): void;
}

/**
 * One file's text, selection and undo history. It outlives the view that shows it, and takes
 * edits whether it is shown or not.
 */
export class FileState {
  readonly buffer: Buffer;
  readonly #options: FileStateOptions;
  #view: EditorView | null = null;
  /** The state while no view shows it. */
  #resting: EditorState;
  #scroll: StateEffect<unknown> | undefined;
  #fresh = true;
  /** The text is passing between the buffer and the state, so neither needs to hear of it. */
  #syncing = false;

  constructor(options: FileStateOptions) {
    this.buffer = options.buffer;
    this.#options = options;
    this.#resting = EditorState.create({
      doc: options.buffer.current,
      extensions: [
        options.features,
        setupSlot.of([]),
        EditorView.updateListener.of((update) => this.#updated(update)),
      ],
    });
  }

  get view(): EditorView | null {
    return this.#view;
  }

  get state(): EditorState {
    return this.#view?.state ?? this.#resting;
  }

  /** Replaces the part of the configuration that follows the mode, the settings and the project. */
  configure(setup: Extension, effects: readonly StateEffect<unknown>[] = []): void {
    this.apply({ effects: [setupSlot.reconfigure(setup), ...effects] });
  }

  /** Puts the file into `view`, with the cursor and the scroll position it was left with. */
  showIn(view: EditorView): void {
    if (this.#fresh) {
      this.apply({ selection: { anchor: this.state.facet(startPosition)(this.state) } });
      this.#fresh = false;
    }
    view.setState(this.#resting);
    this.#view = view;
    view.dispatch({ effects: this.#scroll ?? [] });
  }

  /** Takes the file out of its view. Only the main editor scrolls, so only it passes `scroll`. */
  hide(scroll?: StateEffect<unknown>): void {
    this.#resting = this.state;
    this.#scroll = scroll;
    this.#view = null;
  }

  apply(spec: TransactionSpec): void {
    if (this.#view) return this.#view.dispatch(spec);
    const transaction = this.#resting.update(spec);
    this.#resting = transaction.state;
    this.#scroll = this.#scroll?.map(transaction.changes);
  }

  /** Follows an edit that was made to the buffer from outside the editor, as one undo step. */
  mirror(changes?: readonly Change[]): void {
    if (this.#syncing) return;
    this.#sync(() =>
      this.apply({
        changes: changes ?? singleChange(documentText(this.state), this.buffer.current) ?? [],
        userEvent: changes ? "input.replace.all" : "input.preset",
        annotations: isolateHistory.of("full"),
        filter: false,
      }),
    );
  }

  #updated(update: ViewUpdate): void {
    // Changes can leave the text as it was, as replacing a word by itself does. Comparing the
    // documents skips the parts that they share, so it costs the edit rather than the file.
    const edited = update.docChanged && !update.startState.doc.eq(update.state.doc);
    if (edited && !this.#syncing) {
      this.#sync(() => this.#options.onEdit(documentText(update.view.state)));
    }
    this.#options.onUpdate(update);
  }

  #sync(pass: () => void): void {
    this.#syncing = true;
    try {
      pass();
    } finally {
      this.#syncing = false;
    }
  }
}
