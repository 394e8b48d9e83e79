import { buildService, type CompileOutcome, type Engine, type Overlay } from "@/bridge/build";
import { failureText } from "@/bridge/failure";
import { projectService } from "@/bridge/project";
import type { Toolchain } from "@/bridge/toolchain";
import { whenInputIsShown, whenInputRests } from "@/kit/input-first";
import { beforePaint } from "@/kit/time-slice";
import { folderOf } from "@/latex/scan/paths";
import { needsOwnNames, readArrival } from "./arrival";
import { chooseEngine } from "./engine";
import { MissingPackagesPrompt } from "./missing-packages.svelte";
import type { BuildPlaces } from "./printed-paths";
import type { BuildProblem } from "./problem";
import { BuildScheduler } from "./scheduler";
import { statusOf, type BuildStatus, type BuildSummary } from "./status";
import { readSyncTex } from "./synctex";
import type { SyncTexMap } from "./synctex-map";
import { ToolchainWatch } from "./toolchain-watch.svelte";

/** How long the core lets a build run: Tectonic may have to download the packages first. */
const TIME_LIMITS = {
  latexmk: { ms: 180_000, words: "three minutes" },
  tectonic: { ms: 900_000, words: "fifteen minutes" },
} as const;

/** A build on its way to the core, and what it was gathered from. */
interface SentBuild {
  compiling: Promise<CompileOutcome>;
  dir: string;
  root: string;
  engine: Engine;
  requested: number;
}

/** What the build loop needs to know of the open project. */
export interface BuildSource {
  readonly dir: string;
  root(): string | null;
  files(): readonly string[];
  /** The text of a file's buffer, or of the file on disk when it isn't open. */
  readText(path: string): Promise<string>;
  /** The unsaved buffers. */
  overlays(): Overlay[];
  bufferTexts(): string[];
  /** Whether an open file has vanished from the disk. */
  isMissing(path: string): boolean;
  /** The least time between two builds, in milliseconds. */
  delay(): number;
  whileTyping(): boolean;
}

export interface BuiltPdf {
  bytes: Uint8Array<ArrayBuffer>;
  build: number;
}

type SyncFile = Promise<BuiltPdf["bytes"] | null> | null;

interface FinishedBuild {
  outcome: CompileOutcome;
  engine: Engine;
  places: BuildPlaces;
  /** Orders the builds of this loop. The core's own numbers start again after a clean. */
  turn: number;
}

/** How long the position map waits for its PDF to be shown before it is read anyway. */
export const SYNC_PATIENCE_MS = 1000;

/**
 * How long the keys must rest before a new position map is read. A long document's map is a tenth
 * of a second of work or more for a fresh worker, and while the PDF followed the typing, a read
 * after every build left the page's thread stalled now and then, and keys typed meanwhile waited
 * for their frames. The previous map serves until then.
 */
export const SYNC_REST_MS = 500;

/** Rebuilds the project's PDF as it is edited, and holds what the last build gave. */
export class BuildLoop {
  building = $state(false);
  updatingReferences = $state(false);
  problems = $state.raw<readonly BuildProblem[]>([]);
  /** The last good PDF; a failed build leaves it in place. */
  pdf = $state.raw<BuiltPdf | null>(null);
  sync = $state.raw<SyncTexMap | null>(null);
  /** A sentence on why there is no result, when the log can't tell. */
  failure = $state<string | null>(null);
  lastBuild = $state.raw<BuildSummary | null>(null);
  readonly missingPackages = new MissingPackagesPrompt(() => void this.refreshToolchain());

  readonly #source: BuildSource;
  readonly #toolchain = new ToolchainWatch(() => this.buildNow());
  readonly #scheduler = new BuildScheduler<FinishedBuild>({
    delay: () => this.#source.delay(),
    onStart: () => (this.building = true),
    run: () => this.#run(++this.#turns.started),
    onResult: (build, isLatest) => void this.#handle(build, isLatest),
    onError: (error) => this.#fail(failureText(error)),
  });
  readonly #turns = { started: 0, shown: 0, reported: 0 };
  readonly #refreshes = { requested: 0, served: 0 };
  /** Settles once the latest build started has been sent to the core, or has given up. */
  #sent: Promise<void> = Promise.resolve();
  #syncReading = new AbortController();
  /** The position map of the newest PDF, until that PDF is shown. */
  #waitingSync: { pdf: BuiltPdf; read(): void } | null = null;
  #syncPatience: ReturnType<typeof setTimeout> | undefined;
  #disposed = false;
  /** The unsaved texts that the newest build took, by path. */
  #sentOverlays = new Map<string, string>();

  constructor(source: BuildSource) {
    this.#source = source;
  }

  get toolchain(): Toolchain | null {
    return this.#toolchain.current;
  }

  get texMissing(): boolean {
    return this.#toolchain.missing;
  }

  get usesTectonic(): boolean {
    return this.toolchain?.texLive === null && this.toolchain.tectonic;
  }

  get biberAvailable(): boolean {
    return Boolean(this.toolchain?.texLive && this.toolchain.biber);
  }

  get status(): BuildStatus {
    return statusOf(this);
  }

  /**
   * Asks for the toolchain and starts the first build. The build doesn't wait for the answer,
   * since probing biber alone can take longer than typesetting a paper.
   */
  async start(): Promise<void> {
    const described = this.#toolchain.refresh();
    if (this.#source.root() !== null) this.buildNow();
    await described;
  }

  buildNow(): void {
    this.#scheduler.now();
  }

  /** After an edit of any file: builds soon, if the PDF is to follow the typing. */
  edited(): void {
    // The edited text travels with the build, so a main file gone from disk still builds.
    if (this.#source.whileTyping()) this.#scheduler.schedule();
  }

  /** After an outside change: builds soon, if the PDF is to follow the typing. */
  scheduleBuild(): void {
    if (this.#source.whileTyping()) this.saved();
  }

  /**
   * After files were written: builds soon, since TeX reads some of them only from the disk. Texts
   * that the last build sent as they are now written change nothing that TeX reads.
   */
  saved(written?: readonly Overlay[]): void {
    const sent = this.#sentOverlays;
    if (written?.every(({ path, contents }) => sent.get(path) === contents)) return;
    const root = this.#source.root();
    if (root === null || !this.#source.isMissing(root)) this.#scheduler.schedule();
  }

  /** Makes the next build work out citations and cross-references afresh. */
  refreshReferences(): void {
    this.#refreshes.requested++;
  }

  /** After an installation: looks at the toolchain again and builds. */
  async refreshToolchain(): Promise<void> {
    await this.#toolchain.refresh();
    this.buildNow();
  }

  /** Removes all build files and builds again. Answers the bytes freed, or rejects. */
  async cleanAndRebuild(): Promise<number> {
    const freed = await buildService.clean(this.#source.dir);
    this.buildNow();
    return freed;
  }

  /** The problems that can be shown on a line of `path`. */
  problemsFor(path: string): BuildProblem[] {
    return this.problems.filter(({ file, line }) => file === path && line !== null);
  }

  /**
   * Tells that `pdf` is on the screen. Its position map is read then: reading it beside the
   * opening of the PDF took the page's thread from the painting, and doubled the wait for it.
   */
  shown(pdf: BuiltPdf): void {
    if (this.#waitingSync?.pdf === pdf) this.#waitingSync.read();
  }

  dispose(): void {
    this.#disposed = true;
    this.#scheduler.dispose();
    this.#toolchain.dispose();
    this.#syncReading.abort();
    clearTimeout(this.#syncPatience);
    this.#waitingSync = null;
  }

  /** Gathers a build and hands it to the core once `earlier` builds are there. */
  async #send(earlier: Promise<void>): Promise<SentBuild> {
    // A build that an edit starts would otherwise gather and send every unsaved file within the
    // keystroke's task, and then within its frame: the typed character is drawn first, and the
    // typesetting starts a frame later.
    await beforePaint();
    await whenInputIsShown();
    // The scheduler hears no failure after disposal; this one only keeps a closed project unbuilt.
    if (this.#disposed) throw new Error("The project was closed before its build started.");
    const { dir } = this.#source;
    const root = this.#source.root();
    if (root === null) {
      throw new Error("This folder has no file with \\documentclass, so there's nothing to build.");
    }
    const engine = chooseEngine(await this.#source.readText(root));
    await earlier;
    if (this.#disposed) throw new Error("The project was closed before its build started.");
    const { requested, served } = this.#refreshes;
    const overlays = this.#source.overlays();
    this.#sentOverlays = new Map(overlays.map(({ path, contents }) => [path, contents]));
    const compiling = buildService.compile(
      { project: dir, root, engine, overlays },
      requested > served,
      (phase) => (this.updatingReferences ||= phase === "references"),
    );
    return { compiling, dir, root, engine, requested };
  }

  async #run(turn: number): Promise<FinishedBuild> {
    // The core lets the build it heard last overtake the others. Gathered out of turn, an older
    // build would overtake a newer one, whose cancellation would then look like a time-out.
    const earlier = this.#sent;
    let sent = () => {};
    this.#sent = new Promise((resolve) => (sent = resolve));
    let sending: SentBuild;
    try {
      sending = await this.#send(earlier);
    } finally {
      sent();
    }
    const { compiling, dir, root, engine, requested } = sending;
    const outcome = await compiling;
    if (outcome.status !== "cancelled") {
      this.#refreshes.served = Math.max(this.#refreshes.served, requested);
    }
    const { shadowDir, aliases } = outcome;
    const places = { projectDir: dir, shadowDir, rootDir: folderOf(root), aliases };
    return { outcome, engine, places, turn };
  }

  async #handle(build: FinishedBuild, isLatest: boolean): Promise<void> {
    const { outcome, engine, places, turn } = build;
    if (!isLatest && outcome.status !== "success") return;
    if (outcome.status === "cancelled") {
      // The core stops a build that a newer one overtakes. Two builds sent at once may reach it
      // in either order, and then the older one stops the newest early: build once more.
      const limit = TIME_LIMITS[outcome.backend];
      if (outcome.durationMs < limit.ms) return this.buildNow();
      return this.#fail(`The build took longer than ${limit.words} and was stopped.`);
    }
    // What a build brings waits for the frame of a key that came with it.
    await whenInputIsShown();
    this.failure = null;
    const shown = this.#showOutputs(build);
    const problems = await readArrival("problems", {
      outcome,
      engine,
      places,
      projectFiles: this.#source.files(),
      texts: needsOwnNames(outcome.log) ? this.#source.bufferTexts() : [],
    });
    await shown;
    await whenInputIsShown();

    // While the PDF was being read, a later build may have started or even finished, or the
    // project may have closed.
    if (this.#disposed || turn < this.#turns.reported) return;
    this.#turns.reported = turn;
    const { status, durationMs, backend, preambleCached } = outcome;
    this.lastBuild = { status, durationMs, backend, preambleCached };
    // The same problems again would have every editor draw its marks anew.
    if (JSON.stringify(problems) !== JSON.stringify(this.problems)) this.problems = problems;
    if (turn === this.#turns.started) this.#comeToRest();
    await this.missingPackages.update(problems);
  }

  async #showOutputs({ outcome, places, turn }: FinishedBuild): Promise<void> {
    if (outcome.pdf === null) return;
    const { dir } = this.#source;
    const pdf = projectService.readOutput(dir, outcome.pdf);
    // The PDF is worth showing without its position map.
    const syncTex = outcome.synctex
      ? projectService.readOutput(dir, outcome.synctex).catch(() => null)
      : null;
    try {
      const bytes = await pdf;
      await whenInputIsShown();
      if (this.#disposed || turn < this.#turns.shown) return;
      this.#turns.shown = turn;
      this.pdf = { bytes, build: outcome.build };
      this.#readSyncWhenShown(this.pdf, syncTex, places);
    } catch (error) {
      if (this.#disposed || turn < this.#turns.reported) return;
      this.failure = `The PDF was built but couldn't be read: ${failureText(error)}`;
    }
  }

  #readSyncWhenShown(pdf: BuiltPdf, file: SyncFile, places: BuildPlaces): void {
    // The map of an older PDF would be replaced anyway.
    this.#syncReading.abort();
    clearTimeout(this.#syncPatience);
    const read = () => {
      clearTimeout(this.#syncPatience);
      this.#waitingSync = null;
      void this.#replaceSync(file, places);
    };
    this.#waitingSync = { pdf, read };
    this.#syncPatience = setTimeout(read, SYNC_PATIENCE_MS);
  }

  async #replaceSync(file: SyncFile, places: BuildPlaces) {
    this.#syncReading.abort();
    const { signal } = (this.#syncReading = new AbortController());
    const bytes = await file;
    await whenInputRests(SYNC_REST_MS, signal);
    if (signal.aborted) return;
    // A damaged file costs the jumps between source and PDF until the next build, nothing more.
    const map = bytes && (await readSyncTex(bytes, places, signal).catch(() => null));
    await whenInputIsShown();
    if (!signal.aborted) this.sync = map;
  }

  #fail(text: string): void {
    this.#comeToRest();
    // For a missing TeX the preview has a better notice, with the way to install it.
    this.failure = text.includes("TeX Live wasn't found") ? null : text;
  }

  #comeToRest(): void {
    this.building = false;
    this.updatingReferences = false;
  }
}
