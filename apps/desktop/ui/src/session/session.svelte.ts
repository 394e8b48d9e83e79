import { projectService, type ProjectInfo } from "@/bridge/project";
import type { Place } from "@/latex/outline/outline";
import type { Change } from "@/latex/scan/changes";
import { settings } from "@/settings/store.svelte";
import type { Buffer } from "./buffer.svelte";
import { Buffers } from "./buffers.svelte";
import { BuildLoop } from "./build/build-loop.svelte";
import { buildSourceOf } from "./build-source";
import { followOutsideChanges } from "./outside/follow";
import { OutsideChanges } from "./outside/outside-changes";
import { Project } from "./project.svelte";
import { References } from "./references/references.svelte";
import { DiskSync } from "./saving/disk-sync";
import { HistoryRecorder } from "./saving/history-recorder";
import { Saver } from "./saving/saver.svelte";
import { SerialQueue } from "./saving/serial-queue";
import { SourceTexts } from "./source-texts.svelte";
import { Structure } from "./structure/structure.svelte";

/**
 * The one project that is open in the main window. It connects the parts that do the work, and
 * itself knows only which file is shown.
 */
export class Session {
  readonly project: Project;
  readonly buffers: Buffers;
  readonly history: HistoryRecorder;
  readonly saver: Saver;
  readonly disk: DiskSync;
  readonly sources: SourceTexts;
  readonly structure: Structure;
  readonly references: References;
  readonly build: BuildLoop;
  readonly outside: OutsideChanges = new OutsideChanges((changes) =>
    followOutsideChanges(this, changes),
  );
  /** Set while the project is being left, so that nothing is typed that would be lost. */
  readOnly = $state(false);

  readonly #diskQueue = new SerialQueue();
  readonly #cleanups: (() => void)[] = [];
  #active = $state.raw<Buffer | null>(null);
  #cursorBuffer = $state.raw<Buffer | null>(null);
  #cursorLine = $state(1);
  #selections = 0;

  /** Where the editor's cursor is; in an included file that is not the active one. */
  readonly cursor: Place | null = $derived(
    this.#cursorBuffer && { path: this.#cursorBuffer.path, line: this.#cursorLine },
  );

  /** Opens the project with its main file shown, and starts to build and to watch it. */
  static async open(folder: string): Promise<Session> {
    const session = new Session(await projectService.open(folder));
    if (session.project.root !== null) await session.select(session.project.root);
    session.#start();
    return session;
  }

  private constructor(info: ProjectInfo) {
    const project = (this.project = new Project(info));
    const buffers = (this.buffers = new Buffers(project.dir));
    const history = (this.history = new HistoryRecorder(project.dir));
    const queue = this.#diskQueue;
    this.build = new BuildLoop(buildSourceOf(project, buffers));
    this.saver = new Saver({
      project: project.dir,
      buffers,
      history,
      queue,
      autosave: () => settings.current.autosave,
      onWritten: (written) => this.build.saved(written),
    });
    this.disk = new DiskSync({ project: project.dir, buffers, history, queue, saver: this.saver });
    this.sources = new SourceTexts(project, buffers);
    this.structure = new Structure(project, this.sources, () => this.active);
    this.references = new References(
      project,
      buffers,
      this.sources,
      () => this.structure.definitions.definitions,
    );
    buffers.observe({ edited: () => this.build.edited() });
  }

  /** The file shown in the editor. */
  get active(): string | null {
    return this.#active?.path ?? null;
  }

  get activeBuffer(): Buffer | null {
    return this.#active;
  }

  /** The main file's edited text, when it is open. */
  get rootText(): string | null {
    return this.project.root === null ? null : this.buffers.text(this.project.root);
  }

  /** Shows a file. Rejects when it cannot be read. Of overlapping calls the last one counts. */
  async select(path: string): Promise<void> {
    const selection = ++this.#selections;
    const buffer = await this.buffers.load(path);
    if (selection === this.#selections) this.#active = buffer;
  }

  moveCursor(buffer: Buffer, line: number): void {
    this.#cursorBuffer = buffer;
    this.#cursorLine = line;
  }

  /** Edits the main file, whichever file is shown: `changeRoot((text) => addPackage(…))`. */
  async changeRoot(plan: (text: string) => readonly Change[]): Promise<boolean> {
    return this.project.root !== null && this.buffers.change(this.project.root, plan);
  }

  async setRoot(path: string): Promise<void> {
    await this.buffers.load(path);
    if (!this.project.chooseRoot(path)) return;
    this.build.problems = [];
    this.build.buildNow();
  }

  /** Lists the project's files again, and reads the `changed` ones that are not open. */
  async refreshFiles(changed: readonly string[] = []): Promise<void> {
    await this.project.relist();
    // A main file that is open but gone from disk stays the main file until the user closes it.
    if (this.rootText === null) this.project.checkRoot();
    await this.sources.refresh(changed);
  }

  /**
   * Runs `work`, which changes files on disk, with no save, reload or outside change in between.
   * These wait for it to end, so `work` must not wait for them: save before, reload after.
   */
  changeDisk<T>(work: () => Promise<T>): Promise<T> {
    return this.outside.holdWhile(() => this.#diskQueue.run(work));
  }

  /** Whether closing the file leaves one to show. */
  canClose(path: string): boolean {
    return path !== this.active || this.#filesToShowWithout([path]).length > 0;
  }

  /** Drops the buffers of files that are gone from disk, unsaved edits included. */
  async close(...paths: string[]): Promise<void> {
    const closing = this.buffers.all.filter((buffer) => paths.includes(buffer.path));
    const closesActive = () => this.#active !== null && closing.includes(this.#active);
    for (const next of this.#filesToShowWithout(paths)) {
      // One that cannot be read either makes way for the next.
      if (closesActive()) await Promise.allSettled([this.select(next)]);
    }
    if (closesActive()) this.#active = null;
    if (closing.some((buffer) => buffer === this.#cursorBuffer)) this.#cursorBuffer = null;
    for (const buffer of closing) this.buffers.remove(buffer);
    if (this.rootText === null) this.project.checkRoot();
  }

  /** Ties the life of something that follows this session to the session's. */
  onDispose(cleanup: () => void): void {
    this.#cleanups.push(cleanup);
  }

  /** Saves nothing: the caller has settled unsaved files with the user. */
  dispose(): void {
    for (const cleanup of this.#cleanups.splice(0)) cleanup();
    for (const part of [this.outside, this.saver, this.history, this.build, this.sources]) {
      part.dispose();
    }
  }

  #start(): void {
    const saveOnBlur = () => void this.saver.autosaveNow();
    window.addEventListener("blur", saveOnBlur);
    this.onDispose(() => window.removeEventListener("blur", saveOnBlur));
    this.onDispose(this.references.follow(this.build));
    this.outside.watch(this.project.dir);
    void this.build.start();
    void this.sources.refresh();
  }

  #filesToShowWithout(paths: readonly string[]): string[] {
    const { project, buffers } = this;
    return [...new Set([project.root ?? "", ...project.paths])].filter(
      (path) => project.isEditable(path) && ![...paths, ...buffers.missing].includes(path),
    );
  }
}
