import { benchmarkService } from "@/bridge/benchmark";
import { clipboardService } from "@/bridge/clipboard";
import { windowLabel } from "@/bridge/window";
import { researchWindowService, type CiteRequest } from "@/bridge/research-window";
import { notices } from "@/kit/notices.svelte";
import CaptureDialog from "@/research/CaptureDialog.svelte";
import { CaptureController } from "@/research/capture.svelte";
import { onResearchChanged } from "@/research/outside-changes";
import { ResearchStore } from "@/research/store.svelte";
import type { ZoteroWindow } from "@/research/zotero-mount.svelte";
import { ZoteroSyncControllers } from "@/research/zotero-sync.svelte";
import { researchService } from "@/bridge/research";
import ResearchSpaces from "@/research/ResearchSpaces.svelte";
import { accelerator } from "@/settings/chords";
import { chordOf } from "@/settings/shortcuts";
import { settings } from "@/settings/store.svelte";
import type { App } from "../app.svelte";
import { captureShortcut } from "../capture-shortcut.svelte";
import { citeCard } from "../research-citing";
import { view } from "../views/view";
import type { Workspace } from "../workspace/workspace.svelte";

interface Research {
  store: ResearchStore;
  /** The shared library, once the core has said where it lies. */
  library: { store: ResearchStore | null };
  /** The space that the board shows, and that the research window opens on. */
  space: "project" | "library";
  /** The board is in the research window. */
  poppedOut: boolean;
  /** This window closed the research window itself, and takes nothing back. */
  closing: boolean;
}

const spaces = new WeakMap<Workspace, Research>();

function researchOf(workspace: Workspace): Research {
  let research = spaces.get(workspace);
  if (research) return research;
  const project = workspace.session.project.dir;
  let poppedOut = (): boolean => false;
  const store: ResearchStore = new ResearchStore({
    project,
    report: (what) => void researchWindowService.changed({ project, origin: windowLabel(), what }),
    saveFailed: (message, error) => notices.show(message, { detail: String(error) }),
    fetchPreviews: () => settings.current.fetchPreviews && !poppedOut(),
  });
  const library = $state<{ store: ResearchStore | null }>({ store: null });
  void researchService.libraryPath().then(
    (folder) =>
      (library.store = new ResearchStore({
        project: folder,
        library: true,
        report: (what) =>
          void researchWindowService.changed({ project: folder, origin: windowLabel(), what }),
        saveFailed: (message, error) => notices.show(message, { detail: String(error) }),
        fetchPreviews: () => settings.current.fetchPreviews && !poppedOut(),
      })),
    // Without a library the board shows the project's space alone.
    () => {},
  );
  const kept: Research = { store, library, space: "project", poppedOut: false, closing: false };
  research = kept;
  poppedOut = () => kept.poppedOut;
  spaces.set(workspace, research);
  // Saved before the close check asks; the user may still cancel, so everything stays open.
  const flushAll = async () => {
    if (kept.poppedOut) await researchWindowService.flushOther();
    await store.flush();
    await library.store?.flush();
  };
  workspace.beforeClose(flushAll);
  /** The project is left for good: the research window goes, after what it still holds. */
  const leave = async () => {
    if (kept.poppedOut) {
      await researchWindowService.flushOther();
      kept.closing = true;
      kept.poppedOut = false;
      await researchWindowService.close();
    }
    await store.dispose();
    await library.store?.dispose();
  };
  workspace.own(() => {
    // Research takes its place in the sidebar once the project has a research folder.
    void store.load();
    $effect(() => {
      workspace.sidebar.research = store.exists
        ? {
            cards: store.cards.length,
            shown: workspace.cover?.component === ResearchSpaces,
            toggle: () => toggleResearch(workspace),
          }
        : null;
    });
    const stopChanged = researchWindowService.onChanged((change) => {
      if (change.origin === windowLabel()) return;
      if (change.project === project) store.scheduleReload();
      else if (change.project === library.store?.project) library.store.scheduleReload();
    });
    const stopReturned = researchWindowService.onReturned(() => {
      const ours = kept.poppedOut && !kept.closing;
      kept.poppedOut = false;
      kept.closing = false;
      if (!ours) return;
      void store.load();
      void library.store?.load();
      show(workspace);
      void researchWindowService.focusMain().catch(() => {});
    });
    const stopOutside = onResearchChanged(project, () => store.scheduleReload());
    $effect(() => () => {
      stopChanged();
      stopReturned();
      stopOutside();
      void leave();
    });
  });
  return research;
}

let capture: CaptureController;
let zotero: ZoteroWindow;

function show(workspace: Workspace): void {
  const research = researchOf(workspace);
  // Nothing that floated over the editor, nor its notice, belongs over the board.
  workspace.layout.closeFloating();
  notices.clear();
  workspace.cover = view(ResearchSpaces, {
    project: research.store,
    get library() {
      return research.library.store;
    },
    title: workspace.session.project.name,
    initialSpace: research.space,
    onSpace: (space) => (research.space = space),
    windowLabel: "Open in its own window",
    onWindow: () => void popOut(workspace),
    capture,
    zotero,
    onCite: (card, store) =>
      void citeCard(workspace, store, card, (text, detail) => notices.show(text, { detail })),
  });
}

/** Opens the research window on the board's space, or brings it forward. */
function openWindow(workspace: Workspace, research: Research): Promise<unknown> {
  const { project, structure } = workspace.session;
  return researchWindowService.popOut(project.dir, structure.title, research.space);
}

async function popOut(workspace: Workspace): Promise<void> {
  const research = researchOf(workspace);
  await research.store.flush();
  await research.library.store?.flush();
  try {
    await openWindow(workspace, research);
    research.poppedOut = true;
    workspace.showEditor();
  } catch (error) {
    notices.show("Couldn't open the research window", { detail: String(error) });
  }
}

/** Shows the project's research board in place of the editor, or puts the editor back. */
function toggleResearch(workspace: Workspace): void {
  const research = researchOf(workspace);
  if (research.poppedOut) {
    openWindow(workspace, research).catch((error: unknown) =>
      notices.show("Couldn't show the research window", { detail: String(error) }),
    );
    return;
  }
  if (workspace.cover?.component === ResearchSpaces) {
    void research.store.flush();
    workspace.showEditor();
    workspace.editor.focus();
    return;
  }
  show(workspace);
}

/** What the research action does now, and how many cards the project keeps once it has any. */
function researchEntry(workspace: Workspace): { label: string; detail?: string } {
  const research = researchOf(workspace);
  const { exists, cards } = research.store;
  const detail = exists ? `${cards.length} kept` : undefined;
  if (research.poppedOut) return { label: "Show the research window", detail };
  if (workspace.cover?.component === ResearchSpaces) return { label: "Back to the editor", detail };
  return { label: "Show research", detail };
}

/** A citation asked for by the research window, answered there. */
async function citeForOther(app: App, request: CiteRequest): Promise<void> {
  const workspace = app.projects.shown;
  const answer = (fields: { key?: string | null; inserted?: boolean; message?: string | null }) =>
    researchWindowService.answerCite({
      project: request.project,
      id: request.id,
      key: null,
      inserted: false,
      message: null,
      ...fields,
    });
  if (!workspace || workspace.session.project.dir !== request.project) {
    return answer({ message: "This project isn't open in the main window anymore." });
  }
  const research = researchOf(workspace);
  const store = request.library ? research.library.store : research.store;
  if (!store) return answer({ message: "Orvu couldn't open the library." });
  let card = store.card(request.id);
  if (!card) {
    await store.load();
    card = store.card(request.id);
  }
  if (!card) return answer({ message: "Orvu couldn't find the card." });
  const result = await citeCard(workspace, store, card, () => {}, true);
  if (result.inserted) await researchWindowService.focusMain().catch(() => {});
  await answer(result);
}

/** The system-wide capture shortcut follows the settings, and is off for the viewer benchmark. */
function followCaptureShortcut(app: App): void {
  const benchmark = benchmarkService.request().catch(() => null);
  let measuring: boolean | null = null;
  void benchmark.then((request) => (measuring = request !== null));
  $effect(() => {
    const chord = chordOf("capture", settings.current.shortcuts);
    const wanted =
      app.purpose === "writing" && settings.current.captureAnywhere && chord
        ? accelerator(chord)
        : null;
    void benchmark.then(() =>
      clipboardService.setCaptureShortcut(measuring ? null : wanted).then(
        () => (captureShortcut.failure = null),
        (failure: unknown) => (captureShortcut.failure = String(failure)),
      ),
    );
  });
}

export default function research(app: App): void {
  zotero = {
    all: new ZoteroSyncControllers(),
    openSettings: () => app.openSettings?.("zotero"),
  };
  app.projects.onOpen((workspace) => void researchOf(workspace));
  capture = new CaptureController({
    store: () => (app.projects.shown ? researchOf(app.projects.shown).store : null),
    shown: () => app.projects.shown?.cover?.component === ResearchSpaces,
    focus: (id) => (capture.focusRequest = id),
    show: () => app.projects.shown && show(app.projects.shown),
    sidebarPlace: true,
  });
  app.slots.overlays.push(() =>
    capture.capture
      ? view(CaptureDialog, {
          capture,
          get destination() {
            return app.projects.shown?.session.project.name ?? null;
          },
          get fetchPreviews() {
            return settings.current.fetchPreviews;
          },
          onOpenProject: () => {
            capture.close();
            app.actions.run("open-folder");
          },
        })
      : null,
  );
  researchWindowService.onCapture(() => void capture.openCapture(app.projects.shown !== null));
  researchWindowService.onCite((request) => void citeForOther(app, request));
  followCaptureShortcut(app);
  app.actions.add({
    capture: { run: () => void capture.openCapture(app.projects.shown !== null) },
    "zotero-sync": {
      run: () => void zotero.all.syncAllNow(),
      offered: () => zotero.all.anyLinked,
    },
  });
  app.actions.addForProject({
    research: {
      run: toggleResearch,
      checked: (workspace) => workspace.cover?.component === ResearchSpaces,
      palette: researchEntry,
    },
  });
}
