import { isNotFound } from "@/bridge/failure";
import { historyService } from "@/bridge/history";
import { projectService } from "@/bridge/project";
import ConflictBanner from "@/git/ConflictBanner.svelte";
import type { SyncHost } from "@/git/host";
import type { SyncProvider } from "@/git/provider";
import { menuCapabilities, syncSummary } from "@/git/summary";
import { SyncStore, type SyncRequest } from "@/git/sync-store.svelte";
import type { Vocabulary } from "@/git/terms";
import type { Session } from "@/session/session.svelte";
import type { App } from "../app.svelte";
import type { PaletteEntry } from "../palette/ranking";
import { view } from "../views/view";
import { perProject, type Workspace } from "../workspace/workspace.svelte";

const PANEL = "sync";
const AFTER_EDITS_MS = 1_200;
const AFTER_OUTSIDE_CHANGES_MS = 500;

/** Writes every open file; nothing that reads the disk may miss what the editor shows. */
async function writeOpenFiles({ saver, buffers }: Session): Promise<void> {
  await saver.flush();
  const unsaved = buffers.dirtyPaths;
  if (unsaved.length > 0) {
    // A file changed or removed on disk waits for the user's choice, and says so in the editor.
    throw new Error(
      `Orvu couldn't save ${unsaved.join(", ")}, so nothing was changed. Save, then try again.`,
    );
  }
}

/** Brings what Git wrote into the open files and the file list. */
async function reloadFiles(session: Session): Promise<void> {
  await session.disk.reload();
  await session.refreshFiles();
}

const syncOf = perProject((workspace) => {
  const { session, sidebar } = workspace;
  const store = new SyncStore(session.project.dir, {
    prepare: () => writeOpenFiles(session),
    changed: () => reloadFiles(session),
    hold: (work) => session.changeDisk(work),
    pauseSaves: (work) => session.saver.pauseWhile(work),
  });
  session.onDispose(() => store.dispose());

  $effect(() => {
    const summary = syncSummary(store.state, store.status, store.provider);
    sidebar.sync = summary && {
      ...summary,
      open: () => void showPanel(workspace),
    };
  });
  $effect(() => {
    sidebar.fileStatuses = new Map(store.changes.map(({ path, kind }) => [path, kind]));
  });
  // Saved edits change what Git sees; a pause in the saving is the moment to look again.
  $effect(() => {
    void session.buffers.dirtyPaths.join("\n");
    const timer = setTimeout(() => void store.refresh(), AFTER_EDITS_MS);
    return () => clearTimeout(timer);
  });
  // Outside changes wait while Git works; the operation reloads what it wrote once it ends.
  const working = $derived(store.busy !== null);
  $effect(() => {
    if (!working) return;
    let release = () => {};
    void session.outside.holdWhile(() => new Promise<void>((resolve) => (release = resolve)));
    return () => release();
  });
  let outsideTimer: ReturnType<typeof setTimeout> | undefined;
  const stopListening = session.outside.onBatch(() => {
    clearTimeout(outsideTimer);
    outsideTimer = setTimeout(() => void store.refresh(), AFTER_OUTSIDE_CHANGES_MS);
  });
  session.onDispose(() => {
    stopListening();
    clearTimeout(outsideTimer);
  });
  return store;
});

function syncHost(workspace: Workspace, store: SyncStore): SyncHost {
  const { session, editor } = workspace;
  const { project, buffers, history } = session;
  const canOpen = (path: string) => project.kindOf(path) !== undefined && project.isEditable(path);

  /** Keeps the file's text as it is now in its history; a file that can't be read has none. */
  async function keepCurrent(path: string): Promise<void> {
    const buffer = buffers.get(path);
    if (buffer) return history.snapshot(buffer, buffer.current, "restore");
    const text = await buffers.readDisk(path).then(
      (read) => read.text,
      () => null,
    );
    if (text !== null) await historyService.snapshot(project.dir, path, text, "restore");
  }

  /** Keeps the file's text in its history, then replaces it as one step of the editor's undo. */
  async function replaceText(path: string, text: string): Promise<void> {
    const buffer = await buffers.load(path);
    await history.snapshot(buffer, buffer.current, "restore");
    // Through the editor: a file never shown gets the state that holds the undo before the edit.
    await editor.applyEdits(path, [{ from: 0, to: buffer.current.length, insert: text }]);
  }

  return {
    canOpen,
    openFile: (path) => void editor.open(path),
    async keptIn(path) {
      if (buffers.get(path)) return "history";
      // The core sends what isn't text to the Trash, as it can't be kept in the history.
      return buffers.readDisk(path).then(
        () => "history" as const,
        (failure: unknown) => (isNotFound(failure) ? "nothing" : "trash"),
      );
    },
    async discard(change) {
      if (change.kind !== "deleted") await keepCurrent(change.path);
      await writeOpenFiles(session);
      if (await store.discard(change)) return true;
      throw new Error(store.notice?.text ?? `${change.path} couldn't be discarded.`);
    },
    async restore(commit, file, target, deleted) {
      const provider = store.provider;
      if (!provider) return "Orvu can't read this project's versions.";
      const rev = deleted ? (commit.parents[0] ?? commit.id) : commit.id;
      const path = deleted ? (file.oldPath ?? file.path) : file.path;
      await writeOpenFiles(session);
      const text = canOpen(target) ? await provider.readVersion(rev, path) : null;
      if (text !== null) {
        await replaceText(target, text);
        await editor.open(target);
        store.announce({
          tone: "ok",
          text: `Restored ${target} from ${commit.short}. Undo in the editor brings back the text before.`,
          kind: null,
          files: [],
        });
      } else {
        // The core sends what isn't text to the Trash; text has no copy unless it is kept here.
        await keepCurrent(target);
        await session.changeDisk(() => provider.restoreFile(rev, path, target));
        await reloadFiles(session);
        if (canOpen(target)) await editor.open(target);
      }
      await store.refresh();
    },
    async applyMerge(path, text) {
      const provider = store.provider;
      if (!provider) return;
      await writeOpenFiles(session);
      if (canOpen(path)) {
        await replaceText(path, text);
        await session.saver.save();
        const problem = session.saver.error?.path === path ? session.saver.error : null;
        if (buffers.isDirty(path) || problem) {
          throw new Error(problem?.message ?? `${path} couldn't be saved.`);
        }
      } else {
        // As it is now, which another program may have changed since the resolver read it. The
        // merged text matters more than that copy.
        await keepCurrent(path).catch(() => undefined);
        await session.changeDisk(() => projectService.writeText(project.dir, path, text));
      }
      await provider.markResolved(path);
      await store.refresh();
    },
    async resolveSide(path, side) {
      const provider = store.provider;
      if (!provider) return;
      await writeOpenFiles(session);
      const buffer = buffers.get(path);
      // A copy is a courtesy here: the side that is kept comes from Git, which has both.
      if (buffer) await history.snapshot(buffer, buffer.current, "restore").catch(() => undefined);
      await session.changeDisk(() => provider.resolveSide(path, side));
      await reloadFiles(session);
      await store.refresh();
    },
  };
}

async function showPanel(workspace: Workspace, request?: SyncRequest): Promise<void> {
  const store = syncOf(workspace);
  if (request) store.request = request;
  const { layout, session } = workspace;
  if (layout.panel.id === PANEL) return;
  await layout.panel.show(PANEL, () => import("@/git/SyncPanel.svelte"), {
    store,
    host: syncHost(workspace, store),
    focusEditor: () => workspace.editor.focus(),
    get root() {
      return session.project.root;
    },
    get active() {
      return session.active;
    },
  });
}

function togglePanel(workspace: Workspace): Promise<void> {
  if (workspace.layout.panel.id !== PANEL) return showPanel(workspace);
  workspace.layout.panel.close();
  workspace.editor.focus();
  return Promise.resolve();
}

function isShared(workspace: Workspace): boolean {
  const store = syncOf(workspace);
  return store.state === "ready" && (store.status?.remotes.length ?? 0) > 0;
}

type PaletteLabel = { label?: string; detail?: string } | null;

/** The palette offers the panel's own actions only once the panel knows the project's status. */
function known(
  workspace: Workspace,
  entry: (
    store: SyncStore,
    terms: Vocabulary,
    capabilities: SyncProvider["capabilities"],
  ) => PaletteLabel,
): PaletteLabel {
  const store = syncOf(workspace);
  const { provider } = store;
  if (!provider || store.status === null) return null;
  return entry(store, provider.terms, provider.capabilities);
}

function branchEntries(workspace: Workspace): PaletteEntry[] {
  const store = syncOf(workspace);
  if (store.state !== "ready" || store.busy || store.merging) return [];
  const head = store.status?.branch.head ?? null;
  return store.branches
    .filter((branch) => !branch.current)
    .flatMap((branch) => {
      const switchTo: PaletteEntry = {
        id: `sync-switch:${branch.remote ?? ""}:${branch.name}`,
        group: "Run",
        label: `Switch to branch ${branch.name}`,
        detail: branch.remote ? "On the server" : (store.provider?.name ?? ""),
        run: () => store.switchBranch(branch),
      };
      // A merge needs a branch to go into, which an older commit checked out is not.
      if (branch.remote !== null || head === null) return [switchTo];
      const merge: PaletteEntry = {
        id: `sync-merge:${branch.name}`,
        group: "Run",
        label: `Merge ${branch.name} into ${head}`,
        detail: "Branch",
        run: () => store.merge(branch.name),
      };
      return [switchTo, merge];
    });
}

/** Versions with Git: the sync panel, its actions and the marks of changed files. */
export default function sync({ actions, palette, projects, slots }: App): void {
  projects.onOpen((workspace) => void syncOf(workspace));
  // Above the save banners, in the place of a missing file's banner, which it gives way to.
  slots.banners.unshift((workspace) =>
    view(ConflictBanner, {
      store: syncOf(workspace),
      get active() {
        // The banner of a file gone from disk speaks for it first.
        const { active, buffers } = workspace.session;
        return active !== null && buffers.missing.includes(active) ? null : active;
      },
      onResolve: (path) => void showPanel(workspace, { kind: "conflict", path }),
    }),
  );
  const menu = (workspace: Workspace) => menuCapabilities(syncOf(workspace).provider);
  actions.addForProject({
    sync: {
      run: togglePanel,
      palette: (workspace) => ({
        label: workspace.layout.panel.id === PANEL ? "Hide sync panel" : "Show sync panel",
        detail: syncOf(workspace).provider?.name,
      }),
    },
    "sync-save": {
      run: (workspace) => showPanel(workspace, { kind: "changes" }),
      menuLabel(workspace) {
        const save = menu(workspace)?.save;
        return save && `${save}...`;
      },
      palette: (workspace) =>
        known(workspace, (store, terms) => ({
          label: `${terms.save} changes`,
          detail: `${store.changes.length} changed`,
        })),
    },
    "sync-pull": {
      // In the panel, which shows how it goes and what came of it.
      run: (workspace) => showPanel(workspace).then(() => syncOf(workspace).pull()),
      enabled: (workspace) => isShared(workspace) && !syncOf(workspace).merging,
      offered: (workspace) => menu(workspace)?.remote !== false,
      menuLabel: (workspace) => menu(workspace)?.pull,
      palette: (workspace) =>
        known(workspace, (_, terms, { remote }) =>
          remote ? { label: `${terms.pull} from the server` } : null,
        ),
    },
    "sync-push": {
      async run(workspace) {
        await showPanel(workspace);
        const store = syncOf(workspace);
        return store.push(store.status?.branch.upstream === null);
      },
      enabled: (workspace) => isShared(workspace) && !syncOf(workspace).merging,
      offered: (workspace) => menu(workspace)?.remote !== false,
      menuLabel: (workspace) => menu(workspace)?.push,
      palette: (workspace) =>
        known(workspace, (_, terms, { remote }) =>
          remote ? { label: `${terms.push} to the server` } : null,
        ),
    },
    "sync-file-history": {
      run: (workspace) => showPanel(workspace, { kind: "history", path: workspace.session.active }),
      enabled: (workspace) => workspace.session.active !== null,
      offered: (workspace) => menu(workspace)?.history !== false,
      palette: (workspace) =>
        known(workspace, (_, terms, { history }) =>
          history
            ? {
                label: `Show ${terms.version} history of this file`,
                detail: workspace.session.active ?? undefined,
              }
            : null,
        ),
    },
    "sync-branch": {
      run: (workspace) => showPanel(workspace, { kind: "branches" }),
      offered: (workspace) => menu(workspace)?.branches !== false,
      palette: (workspace) =>
        known(workspace, (_, terms, { branches }) =>
          branches ? { label: `Create a ${terms.branch}` } : null,
        ),
    },
  });
  palette.push({ place: { after: "sync-branch" }, entries: branchEntries });
}
