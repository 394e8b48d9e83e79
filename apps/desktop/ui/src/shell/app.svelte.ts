import { modals } from "@/kit/modals.svelte";
import type { SectionId } from "@/panels/settings/search";
import { settings } from "@/settings/store.svelte";
import { ActionRegistry } from "./actions/registry";
import type { PaletteSource } from "./palette/entries";
import { Projects } from "./projects.svelte";
import { TypingFade } from "./typing-fade.svelte";
import { DialogHost } from "./views/dialog-host.svelte";
import type { View } from "./views/view";
import { Layout } from "./workspace/layout.svelte";
import { Workspace } from "./workspace/workspace.svelte";

/** Answers what a feature shows in a slot at the moment, if anything. */
type Fill<Context> = (context: Context) => View | null;

/**
 * The main window, and what its features plug into. Every file in `features/` exports a function
 * that is called once with it before the window is drawn; it may start effects.
 */
export class App {
  /** Set once the program knows that it was started for writing, or only to measure the viewer. */
  purpose = $state<"writing" | "benchmark" | null>(null);

  readonly layout = new Layout();
  readonly projects: Projects = new Projects(
    (session) => new Workspace(session, this.layout, () => this.fade.typed(), this.actions),
  );
  readonly actions = new ActionRegistry(() => this.projects.shown);
  /** For dialogs that need no project. The others open in `Workspace.dialogs`. */
  readonly dialogs = new DialogHost();
  readonly palette: PaletteSource<Workspace>[] = [];
  readonly fade: TypingFade = new TypingFade(
    () => settings.current.fadeWhileTyping && !modals.anyOpen && this.projects.shown !== null,
  );

  readonly slots = {
    /** Beside "Open the guide". */
    startScreen: [] as Fill<App>[],
    /** The left column. */
    sidebar: [] as Fill<Workspace>[],
    /** In the bar above the editor, before the mode switch. */
    toolbar: [] as Fill<Workspace>[],
    /** Below the editor. */
    banners: [] as Fill<Workspace>[],
    /** Over the whole window, with or without a project: cards and dialogs that open by themselves. */
    overlays: [] as Fill<App>[],
  };

  /** Takes a document that is dropped on the start screen. Without it the screen takes no drops. */
  importDropped?: (file: File) => void;
  /** Opens the note that explains a build problem. Without it the problem list offers none. */
  explainProblem?: (workspace: Workspace, note: string) => void;
  /** Opens Settings at one of its sections. */
  openSettings?: (section: SectionId) => void;
}

export type Feature = (app: App) => void;
