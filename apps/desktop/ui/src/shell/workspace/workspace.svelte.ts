import { Editor } from "@/editor/editor";
import type { SpellProvider } from "@/editor/spelling/provider";
import type { ProjectServer } from "@/session/language-server/project-server";
import { referenceSuggestions } from "@/session/references/suggestions";
import type Preview from "@/preview/Preview.svelte";
import { SidebarExtras } from "@/panels/sidebar/extras.svelte";
import type { Session } from "@/session/session.svelte";
import type { ActionId } from "@/settings/actions";
import { flushSync, untrack } from "svelte";
import { DialogHost } from "../views/dialog-host.svelte";
import type { View } from "../views/view";
import { settleUnsavedFiles } from "./close-check";
import type { Layout } from "./layout.svelte";

/** What the editor may ask of the window's actions. */
export interface ActionRunner {
  isEnabled(id: ActionId): boolean;
  run(id: ActionId): boolean;
}

/** An open project as the window shows it: what the handlers of its actions work with. */
export class Workspace {
  readonly session: Session;
  readonly layout: Layout;
  readonly editor: Editor;
  /** Where features put their rows and marks into the sidebar. */
  readonly sidebar = new SidebarExtras();
  /** These dialogs close with the project. */
  readonly dialogs = new DialogHost();
  preview = $state.raw<Preview>();
  /** A view that takes the place of the editor and the preview. */
  cover = $state.raw<View | null>(null);
  /** The spelling dictionary of the project; none while spelling is off. */
  spelling = $state.raw<SpellProvider | null>(null);
  /** The project's language server, which runs only when one is beside the program. */
  languageServer: ProjectServer | null = null;

  readonly #flushes: (() => Promise<unknown>)[] = [];
  readonly #cleanups: (() => void)[] = [];
  #closeCheck: Promise<boolean> | null = null;

  constructor(session: Session, layout: Layout, onTyping: () => void, actions: ActionRunner) {
    this.session = session;
    this.layout = layout;
    this.editor = new Editor(session, {
      onTyping,
      showEditor: () => this.showEditor(),
      // Asked anew each time, since the panel's feature may offer it only now and then.
      get openDocumentSettings() {
        return actions.isEnabled("document") ? () => actions.run("document") : undefined;
      },
      spelling: () => this.spelling,
      complete: async (path, position, before) =>
        (await this.languageServer?.complete(path, position, before)) ?? [],
      definition: async (path, position) =>
        (await this.languageServer?.definition(path, position)) ?? null,
      references: referenceSuggestions(session),
    });
    // Before anything is saved: what a widget still holds belongs in the files the check saves.
    this.beforeClose(() => this.editor.flushPendingEdits());
  }

  get editorShown(): boolean {
    return this.cover === null;
  }

  /** Takes away the cover and the floating sidebar, at once, so that the editor can be focused. */
  showEditor(): void {
    if (this.editorShown && !this.layout.sidebarFloats) return;
    flushSync(() => {
      this.cover = null;
      this.layout.hideFloatingSidebar();
    });
  }

  /** Opens the preview's problem list where it can be seen: whatever covers the preview goes. */
  showProblems(): void {
    this.cover = null;
    this.layout.showProblems();
  }

  /** Closes what Escape closes next, as the layout does; false when nothing was open. */
  dismiss(): boolean {
    return this.layout.dismiss(!this.editorShown);
  }

  /** The preview pane, drawn by the time this returns. */
  showPreview(): Preview | undefined {
    flushSync(() => (this.layout.previewShown = true));
    return this.preview;
  }

  /** Runs `setup` so that the effects it starts last as long as the project. */
  own<T>(setup: () => T): T {
    let result!: T;
    this.#cleanups.push($effect.root(() => void (result = untrack(setup))));
    return result;
  }

  /** Has `flush` finish before the project closes or Orvu quits. It reports its own failures. */
  beforeClose(flush: () => Promise<unknown>): void {
    this.#flushes.push(flush);
  }

  /** The close check. When it agrees, the session is left read-only. */
  mayClose(): Promise<boolean> {
    return (this.#closeCheck ??= this.#checkClose().finally(() => (this.#closeCheck = null)));
  }

  dispose(): void {
    this.layout.leaveProject();
    for (const cleanup of this.#cleanups.splice(0)) cleanup();
    this.editor.destroy();
    this.session.dispose();
  }

  async #checkClose(): Promise<boolean> {
    let agreed = false;
    await Promise.allSettled(this.#flushes.map((flush) => flush()));
    this.session.readOnly = true;
    try {
      agreed = await settleUnsavedFiles(this.session);
      return agreed;
    } finally {
      this.session.readOnly = agreed;
    }
  }
}

/** A feature's own state for each project, made when first asked for: `syncOf(workspace)`. */
export function perProject<T extends object>(
  create: (workspace: Workspace) => T,
): (workspace: Workspace) => T {
  const made = new WeakMap<Workspace, T>();
  return (workspace) => {
    const state = made.get(workspace) ?? workspace.own(() => create(workspace));
    made.set(workspace, state);
    return state;
  };
}
