import type { ActionId } from "@/settings/actions";
import editorActions from "./editor-actions.json";
import { reportingFailure } from "./report-failure";

/** What an action does and how it appears. Views follow the state that these functions read. */
export interface Handler<Context = void> {
  /** Answering `false` hands the key press on to the editor. */
  run(context: Context): unknown;
  enabled?(context: Context): boolean;
  /** Makes the menu entry a check item. */
  checked?(context: Context): boolean;
  /** False takes it out of the menu and the palette, as if it had no handler. */
  offered?(context: Context): boolean;
  /** The menu's own text serves when this answers nothing. */
  menuLabel?(context: Context): string | undefined;
  /** Changes the palette's entry; null leaves it out. */
  palette?(context: Context): { label?: string; detail?: string } | null;
}

export type Handlers<Context = void> = Partial<Record<ActionId, Handler<Context>>>;

const NEED_THE_EDITOR = new Set<string>(editorActions);

const RESTING: Handler = { run: () => false, enabled: () => false };

function withContext<Context>(handler: Handler<Context>, context: Context): Handler {
  return {
    run: () => handler.run(context),
    enabled: handler.enabled?.bind(handler, context),
    checked: handler.checked?.bind(handler, context),
    offered: handler.offered?.bind(handler, context),
    menuLabel: handler.menuLabel?.bind(handler, context),
    palette: handler.palette?.bind(handler, context),
  };
}

/** The handlers of the actions. An action without one has no chord, menu item or palette entry. */
export class ActionRegistry<Project extends { editorShown: boolean }> {
  readonly #always: Handlers = {};
  readonly #forProject: Handlers<Project> = {};
  readonly #project: () => Project | null;

  constructor(project: () => Project | null) {
    this.#project = project;
  }

  /** Adds actions that also work on the start screen. */
  add(handlers: Handlers): void {
    Object.assign(this.#always, handlers);
  }

  /** Adds actions that are enabled only while a project is shown, and receive its workspace. */
  addForProject(handlers: Handlers<Project>): void {
    Object.assign(this.#forProject, handlers);
  }

  /** The action as it stands now; null when it isn't offered. */
  find(id: ActionId): Handler | null {
    const handler = this.#inProject(id) ?? this.#always[id];
    return handler && handler.offered?.() !== false ? handler : null;
  }

  isEnabled(id: ActionId): boolean {
    if (NEED_THE_EDITOR.has(id) && this.#project()?.editorShown === false) return false;
    const handler = this.find(id);
    return handler !== null && handler.enabled?.() !== false;
  }

  /** Runs the action if it is enabled, and tells whether it took the request. */
  run(id: ActionId): boolean {
    return this.isEnabled(id) && reportingFailure(() => this.find(id)?.run()) !== false;
  }

  #inProject(id: ActionId): Handler | undefined {
    const handler = this.#forProject[id];
    if (!handler) return undefined;
    const project = this.#project();
    return project ? withContext(handler, project) : RESTING;
  }
}
