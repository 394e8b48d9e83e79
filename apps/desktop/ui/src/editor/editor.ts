import { setDiagnostics } from "@codemirror/lint";
import { EditorState, type StateEffect, type TransactionSpec } from "@codemirror/state";
import { EditorView, type Command, type ViewUpdate } from "@codemirror/view";
import { failureText } from "@/bridge/failure";
import type { Change } from "@/latex/scan/changes";
import { refocusWith } from "@/kit/focus-trap";
import { notices } from "@/kit/notices.svelte";
import type { Buffer } from "@/session/buffer.svelte";
import type { BuildProblem } from "@/session/build/problem";
import { isNotText, openFailureText } from "@/session/not-text";
import type { Session } from "@/session/session.svelte";
import type { EditorShell } from "./context";
import type { FileState } from "./file-state";
import { completeAfterFrame, leftReach, reachOf, stretchInView } from "./drawn-first";
import { FileStates, type Setup } from "./file-states";
import { showLine, showRange } from "./flash";
import { currentSetup, followSession } from "./follow-session.svelte";
import { IncludedFiles } from "./includes/included-files";
import { PendingEdits } from "./pending-edits";
import { revealIncluded } from "./includes/reveal";
import { scrollEffect, ScrollKeeper, takeAnchor, type Anchor } from "./scroll-anchor";
import { diagnosticsFor, marksAlready } from "./source/diagnostics";
import { boundCell } from "./tables/cell-binding";

/**
 * The writing surface of a session: one view that shows the active file, and the views of the
 * files it includes in place. It follows the session and the settings by itself. To change a file
 * as a whole, edit its buffer; to act at the cursor, use `run` or `dispatch`.
 */
export class Editor {
  /** The main view. Mount its `dom`. */
  readonly view = new EditorView({ extensions: EditorState.readOnly.of(true) });
  readonly #session: Session;
  readonly #shell: EditorShell;
  readonly #files: FileStates;
  readonly #includes: IncludedFiles;
  readonly #scroll = new ScrollKeeper(this.view);
  readonly #stopFollowing: (() => void)[];
  readonly #pendingEdits = new PendingEdits();
  #shown: FileState | null = null;

  constructor(session: Session, shell: EditorShell) {
    this.#session = session;
    this.#shell = shell;
    refocusWith(this.view.contentDOM, () => this.view.focus());
    this.#includes = new IncludedFiles(session, (buffer, view) =>
      this.#files.show(buffer, view, true),
    );
    const host = {
      session,
      shell,
      includes: this.#includes,
      pendingEdits: this.#pendingEdits,
      open: this.open.bind(this),
    };
    this.#files = new FileStates(host, currentSetup(session), this.#updated.bind(this));
    this.#showActive();
    this.#stopFollowing = [
      session.buffers.observe({
        edited: (buffer, changes) => this.#files.find(buffer)?.mirror(changes),
        moved: () => this.#files.reconfigure(),
        removed: (buffer) => this.#forget(buffer),
      }),
      followSession(session, {
        showActive: () => this.#showActive(),
        configure: (setup) => this.#configure(setup),
        showProblems: (problems) => this.#showProblems(problems),
      }),
    ];
  }

  /** The view that commands act on: an included file's when that had the focus last. */
  get focused(): EditorView {
    return this.#includes.focused?.view ?? this.view;
  }

  /** The file of the focused view. */
  get activePath(): string | null {
    return this.#includes.focused?.path ?? this.#session.active;
  }

  get selection(): { from: number; to: number; text: string } {
    const { state } = this.focused;
    const { from, to } = state.selection.main;
    return { from, to, text: state.sliceDoc(from, to) };
  }

  /**
   * Focuses the focused view, or the table cell being edited there: a cell left for a palette or
   * a dialog is still where the writer types.
   */
  focus(): void {
    const view = this.focused;
    const cell = boundCell(view);
    if (cell) cell.focus();
    else view.focus();
  }

  /** Runs a command on the focused view and gives that the focus. Answers whether it applied. */
  run(command: Command): boolean {
    const view = this.focused;
    const applied = !view.state.readOnly && command(view);
    // A command that went into a table cell leaves the focus there.
    if (applied && !boundCell(view)) view.focus();
    return applied;
  }

  /** `run` for an edit that is a function of the state. */
  dispatch(edit: (state: EditorState) => TransactionSpec): void {
    this.run((view) => {
      view.dispatch(edit(view.state));
      return true;
    });
  }

  /** Sends an effect to every file, shown or not. */
  broadcast(effect: StateEffect<unknown>): void {
    for (const file of this.#files.all) file.apply({ effects: effect });
  }

  /**
   * Shows a file and focuses it. A line of a file that is included in place is shown there.
   * A file that cannot be read gives a notice.
   */
  async open(path: string, line?: number): Promise<void> {
    this.#shell.showEditor();
    if (line !== undefined && (await revealIncluded(this.view, path, line))) return;
    if (!(await this.#select(path))) return;
    if (line === undefined) this.view.focus();
    else showLine(this.view, line);
  }

  /** Shows a file with a range of it selected. */
  async openRange(path: string, from: number, to: number): Promise<void> {
    this.#shell.showEditor();
    if (await this.#select(path)) showRange(this.view, from, to);
  }

  /**
   * Applies changes to a file, open or not, as one step of its undo history. The positions refer
   * to its text as the editor holds it. Answers whether the text changed.
   */
  async applyEdits(path: string, changes: readonly Change[]): Promise<boolean> {
    const buffer = await this.#session.buffers.load(path);
    this.#files.keep(buffer);
    return this.#session.buffers.apply(buffer, changes);
  }

  /** Where a view beside the editor that writes the document after a pause waits, as widgets do. */
  get pendingEdits(): PendingEdits {
    return this.#pendingEdits;
  }

  /** Has the widgets write what was typed into them and not written yet: a cell, a diagram's text. */
  flushPendingEdits(): Promise<void> {
    return this.#pendingEdits.flush();
  }

  destroy(): void {
    for (const stop of this.#stopFollowing) stop();
    this.#scroll.release();
    this.#includes.unmountAll();
    this.view.destroy();
  }

  async #select(path: string): Promise<boolean> {
    try {
      await this.#session.select(path);
    } catch (failure) {
      notices.hint(
        isNotText(failure) ? openFailureText(failure) : `Couldn't open ${failureText(failure)}`,
      );
    }
    this.#showActive();
    return this.#session.active === path;
  }

  #showActive(): void {
    const buffer = this.#session.activeBuffer;
    if (!buffer || buffer === this.#shown?.buffer) return;
    this.#scroll.release();
    this.#includes.unmountAll();
    this.#shown?.hide(this.view.scrollSnapshot());
    this.view.scrollDOM.scrollTop = 0;
    this.#shown = this.#files.show(buffer, this.view, false);
    this.#reportCursor(this.#shown);
  }

  #forget(buffer: Buffer): void {
    this.#includes.unmount(buffer);
    this.#files.forget(buffer);
    if (buffer !== this.#shown?.buffer) return;
    this.#shown.hide();
    this.#shown = null;
    this.view.setState(EditorState.create({ extensions: EditorState.readOnly.of(true) }));
  }

  #configure(setup: Setup): void {
    const anchor = setup.mode === this.#files.setup.mode ? null : this.#readersPlace(setup);
    // The place held since an earlier switch gives way to this one before the new drawing starts.
    if (anchor) this.#scroll.release();
    // A rich mode draws the reader's place first and the rest of the main file after that frame.
    const shown = this.#shown;
    const first = anchor && setup.mode !== "source" ? stretchInView(this.view) : null;
    // The new drawing is laid out once, at the reader's place, and not first where it was.
    this.#files.reconfigure(
      setup,
      (view) => (anchor && view === anchor.view ? [scrollEffect(anchor)] : []),
      (view) => (view === this.view ? first : null),
    );
    const drawing = () => first !== null && shown !== null && reachOf(shown.state) !== null;
    if (anchor) {
      this.#scroll.restore(anchor, { settle: setup.mode !== "source", scrolled: true, drawing });
    }
    if (first && shown) completeAfterFrame(drawing, () => this.#files.drawRest(shown));
  }

  #readersPlace({ mode }: Setup): Anchor {
    // Source mode has no nested views; the owners' cursors already stand on their includes.
    const view = mode === "source" ? this.view : this.focused;
    return this.#scroll.placeOf(takeAnchor(this.view, view, view.state.selection.main.head));
  }

  #showProblems(problems: readonly BuildProblem[]): void {
    const { state } = this.view;
    const onLines = problems.map(({ line, severity, message, hint, command }) => ({
      line: line ?? 1,
      severity,
      message,
      hint: hint?.text,
      replace: hint?.replace,
      focus: command,
    }));
    const diagnostics = diagnosticsFor(state, onLines);
    if (!marksAlready(state, diagnostics)) this.view.dispatch(setDiagnostics(state, diagnostics));
  }

  #updated(file: FileState, update: ViewUpdate): void {
    const gainedFocus = update.focusChanged && update.view.hasFocus;
    if (gainedFocus) this.#includes.focusMovedTo(update.view);
    this.#scroll.follow(update);
    // A jump away from the reader's place, as to the end, shows the rest drawn in the same frame.
    if (leftReach(update)) queueMicrotask(() => this.#files.drawRest(file));
    if (update.transactions.some((transaction) => transaction.isUserEvent("select.nested"))) return;
    const moved = gainedFocus || update.docChanged || update.selectionSet;
    if (moved && update.view === this.focused) this.#reportCursor(file);
  }

  #reportCursor({ buffer, state }: FileState): void {
    this.#session.moveCursor(buffer, state.doc.lineAt(state.selection.main.head).number);
  }
}
