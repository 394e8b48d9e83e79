import type { DownloadEvent, UpdateHandle } from "@/bridge/updater";
import { failureText } from "@/bridge/failure";
import { plainMessage, RESTART_FAILED, type UpdateStage } from "./messages";
import { summariseNotes, type NotesSummary } from "./release-notes";

export type UpdateView =
  | { kind: "checking" }
  | { kind: "available"; version: string; current: string; notes: NotesSummary }
  | { kind: "downloading"; version: string; received: number; total: number | null }
  | { kind: "installing"; version: string }
  | { kind: "restart"; version: string }
  | { kind: "current"; version: string }
  | { kind: "failed"; stage: UpdateStage; message: string };

/** What the store needs of the shell's updater and app facilities. */
export interface UpdaterFacility {
  updatesAvailable(): Promise<boolean>;
  appVersion(): Promise<string>;
  check(timeout: number): Promise<UpdateHandle | null>;
  download(update: UpdateHandle, onEvent: (event: DownloadEvent) => void): Promise<void>;
  install(update: UpdateHandle): Promise<void>;
  close(update: UpdateHandle): Promise<unknown>;
  restart(): Promise<unknown>;
}

/** The two settings that the store reads and writes. */
export interface UpdateSettings {
  readonly current: { readonly checkForUpdates: boolean; readonly updatesCheckedAt: number | null };
  update(key: "updatesCheckedAt", value: number): void;
}

export const CHECK_INTERVAL = 86_400_000;
export const CHECK_TIMEOUT = 30_000;

/**
 * Decides when a check is due, runs checks, downloads and installs, and asks the workspace before
 * the program restarts. `view` is what the update card shows.
 */
export class Updater {
  enabled = $state(false);
  view = $state<UpdateView | null>(null);
  /** The last check or install was started by the user. */
  manual = $state(false);

  #update: UpdateHandle | null = null;
  #downloaded = false;
  #installed = false;
  #checks = 0;
  #installing = $state(false);
  /** A dismiss or a newer check makes the answers of older requests void. */
  #request = 0;
  #version = "";

  constructor(
    private readonly facility: UpdaterFacility,
    private readonly settings: UpdateSettings,
    /** Whether the program may restart now: open files are saved, or the user gave them up. */
    private readonly mayRestart: () => Promise<boolean>,
    /** Undoes an agreed `mayRestart` when the restart fails: the project is writable again. */
    private readonly stay: () => void,
    private readonly now: () => number = Date.now,
  ) {}

  /** Downloading or installing: the card stays, and no check may start. */
  get busy(): boolean {
    return (
      this.#installing || this.view?.kind === "downloading" || this.view?.kind === "installing"
    );
  }

  async start(): Promise<void> {
    this.enabled = await this.facility.updatesAvailable().catch(() => false);
  }

  /** An automatic check, when one is due. */
  checkIfDue(now = this.now()): void {
    if (!this.enabled || !this.settings.current.checkForUpdates) return;
    if (this.#checks > 0 || this.#installing || this.view !== null) return;
    const last = this.settings.current.updatesCheckedAt;
    if (last === null || last > now || now - last >= CHECK_INTERVAL) void this.#check(false);
  }

  /** A check that the user asked for. */
  checkNow(): void {
    if (this.busy) return;
    void this.#check(true);
  }

  /** Downloads the update found unless that was done, and once the workspace agrees to restart,
   * installs it and restarts. */
  async install(): Promise<void> {
    const update = this.#update;
    if (!update || this.#checks > 0 || this.#installing) return;
    this.manual = true;
    this.#installing = true;
    let stage: UpdateStage = "download";
    let agreed = false;
    try {
      if (!this.#downloaded) await this.#download(update);
      stage = "install";
      // Asked before anything is replaced: a cancel leaves this version as it was.
      if (!(await this.mayRestart())) {
        this.view = { kind: "restart", version: update.version };
        return;
      }
      agreed = true;
      this.view = { kind: "installing", version: update.version };
      if (!this.#installed) {
        await this.facility.install(update);
        this.#installed = true;
      }
      await this.facility.restart();
    } catch (failure) {
      if (agreed) this.stay();
      const message = this.#installed ? RESTART_FAILED : plainMessage(stage, failureText(failure));
      this.view = { kind: "failed", stage, message };
    } finally {
      this.#installing = false;
    }
  }

  /** After a failure, repeats the step that failed. */
  retry(): void {
    if (this.view?.kind !== "failed") return;
    if (this.view.stage === "check") this.checkNow();
    else void this.install();
  }

  dismiss(): void {
    if (this.busy) return;
    this.#request += 1;
    this.view = null;
  }

  async #check(manual: boolean): Promise<void> {
    const request = ++this.#request;
    this.manual = manual;
    if (manual) this.view = { kind: "checking" };
    this.#checks += 1;
    try {
      const found = await this.facility.check(CHECK_TIMEOUT);
      this.settings.update("updatesCheckedAt", this.now());
      // A void answer is let go, so that Install never takes another update than the card shows.
      if (request !== this.#request) return this.#close(found);
      this.#keep(found);
      let view: UpdateView | null = null;
      if (found) {
        const current = found.currentVersion || (await this.#ownVersion());
        view = {
          kind: "available",
          version: found.version,
          current,
          notes: summariseNotes(found.body),
        };
      } else if (manual) {
        view = { kind: "current", version: await this.#ownVersion() };
      }
      // Asking for the version takes a moment, in which the card may be dismissed or checked again.
      if (request === this.#request) this.view = view;
    } catch (failure) {
      if (request !== this.#request) return;
      const message = plainMessage("check", failureText(failure));
      this.view = manual ? { kind: "failed", stage: "check", message } : null;
    } finally {
      this.#checks -= 1;
    }
  }

  #keep(found: UpdateHandle | null): void {
    const previous = this.#update;
    if (previous?.rid === found?.rid) return;
    this.#update = found;
    this.#downloaded = false;
    this.#installed = false;
    this.#close(previous);
  }

  /** Closes a handle that is not the one kept. */
  #close(update: UpdateHandle | null): void {
    if (!update || update.rid === this.#update?.rid) return;
    void this.facility.close(update).catch((failure: unknown) => {
      // The shell forgets its handles when Orvu ends; a lost close costs a little memory.
      console.warn("An update handle was not closed:", failure);
    });
  }

  async #download(update: UpdateHandle): Promise<void> {
    let received = 0;
    let total: number | null = null;
    const show = () => {
      this.view = { kind: "downloading", version: update.version, received, total };
    };
    show();
    await this.facility.download(update, (event) => {
      if (event.event === "Started") total = event.data.contentLength;
      else if (event.event === "Progress") received += event.data.chunkLength;
      show();
    });
    this.#downloaded = true;
  }

  async #ownVersion(): Promise<string> {
    if (!this.#version) this.#version = await this.facility.appVersion();
    return this.#version;
  }
}
