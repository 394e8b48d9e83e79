import { quitApp } from "@/bridge/app";
import { pickFolder } from "@/bridge/dialogs";
import { projectService } from "@/bridge/project";
import { notices } from "@/kit/notices.svelte";
import { openFailureText } from "@/session/not-text";
import { Session } from "@/session/session.svelte";
import { recentProjects } from "@/settings/recent-projects.svelte";
import type { Workspace } from "./workspace/workspace.svelte";

/** Opens and closes the one project of the main window. */
export class Projects {
  /** The folder that is being opened. */
  opening = $state<string | null>(null);
  /** What the start screen has to report. */
  error = $state<string | null>(null);

  #current = $state.raw<Workspace | null>(null);
  #switching = false;
  /** The project whose close check agreed to another opening in its place. */
  #leaving: Workspace | null = null;
  readonly #makeWorkspace: (session: Session) => Workspace;
  readonly #openListeners: ((workspace: Workspace) => unknown)[] = [];

  /** The open project's workspace, while it has a file to show. */
  readonly shown = $derived(this.#current?.session.active ? this.#current : null);

  constructor(makeWorkspace: (session: Session) => Workspace) {
    this.#makeWorkspace = makeWorkspace;
  }

  /** Calls `listener` for every project that opens. Effects that it starts end with the project. */
  onOpen(listener: (workspace: Workspace) => unknown): void {
    this.#openListeners.push(listener);
  }

  /** Opens `folder`, or one that the user picks, in place of the open project. Never rejects. */
  async open(folder?: string): Promise<void> {
    if (this.#switching) return;
    this.#switching = true;
    let target = folder ?? null;
    try {
      target ??= await pickFolder({ title: "Open folder" });
      if (target !== null && !(await this.#isShown(target))) await this.#switchTo(target);
    } catch (failure) {
      this.report(`Couldn't open ${target ?? "the folder"}: ${openFailureText(failure)}`);
      if (target !== null) recentProjects.forget(target);
    } finally {
      this.#switching = false;
      this.opening = null;
    }
  }

  async close(): Promise<void> {
    if (this.#switching || !(await this.mayLeave())) return;
    this.#replace(null);
    this.error = null;
  }

  async quit(): Promise<void> {
    if (await this.mayLeave()) await quitApp();
  }

  /** Whether the open project can go without a loss that the user hasn't agreed to. */
  async mayLeave(): Promise<boolean> {
    return this.#current?.mayClose() ?? true;
  }

  /**
   * Undoes a close check that agreed, when the project stays open after all: it is writable again.
   * One that another project is opening in place of stays read-only until that one is there.
   */
  stay(): void {
    if (this.#current && this.#current !== this.#leaving) this.#current.session.readOnly = false;
  }

  /** Shows a failure where the user is looking: over the editor or on the start screen. */
  report(message: string): void {
    if (this.shown) notices.hint(message);
    else this.error = message;
  }

  /** The core knows the folder behind a link or another spelling. */
  async #isShown(folder: string): Promise<boolean> {
    const dir = this.shown?.session.project.dir;
    return dir !== undefined && (dir === folder || dir === (await projectService.open(folder)).dir);
  }

  async #switchTo(folder: string): Promise<void> {
    if (!(await this.mayLeave())) return;
    if (!this.shown) this.#replace(null);
    this.#leaving = this.#current;
    this.opening = folder;
    this.error = null;
    try {
      this.#adopt(await Session.open(folder));
    } finally {
      this.#leaving = null;
      this.stay();
    }
  }

  #adopt(session: Session): void {
    recentProjects.add(session.project.dir);
    if (session.active !== null) return this.#replace(session);
    session.dispose();
    this.#replace(null);
    this.error = "This folder has no .tex file with \\documentclass.";
  }

  #replace(session: Session | null): void {
    this.#current?.dispose();
    notices.clear();
    const workspace = (this.#current = session && this.#makeWorkspace(session));
    for (const listener of this.#openListeners) workspace?.own(() => listener(workspace));
  }
}
