import type { GitBranch, GitProgress, GitStatus, MergeResult } from "@/bridge/git";
import { gitFailure } from "@/bridge/failure";
import { afterEach, beforeEach, expect, test, vi } from "vitest";
import { deferred } from "@test/deferred";
import { SerialQueue } from "@/session/saving/serial-queue";
import { GIT_ENTRY, type ProviderEntry, type SyncProvider } from "./provider";
import { remoteState } from "./panel";
import { syncSummary } from "./summary";
import {
  CLOSED_REFRESH_MS,
  NOTICE_MS,
  OPEN_FETCH_MS,
  OPEN_REFRESH_MS,
  SyncStore,
  type WindowWatch,
} from "./sync-store.svelte";

function gitStatus(overrides: Partial<GitStatus> = {}): GitStatus {
  return {
    root: "/p",
    prefix: "",
    branch: { head: "main", oid: "abc", upstream: "origin/main", ahead: 0, behind: 0 },
    changes: [],
    operation: null,
    mergingBranch: null,
    mergeMessage: null,
    resolved: [],
    remotes: ["origin"],
    identity: { name: "Ada", email: "ada@example.org" },
    ...overrides,
  };
}

// The core stands behind the provider; the real commands are driven in the end-to-end tests.
function fakeProvider(status: GitStatus | null = gitStatus()) {
  const progress = new Set<(progress: GitProgress) => void>();
  const provider = {
    ...GIT_ENTRY.create("/p"),
    status: vi.fn(async () => status),
    branches: vi.fn(async (): Promise<GitBranch[]> => []),
    saveVersion: vi.fn(async (): Promise<void> => undefined),
    finishMerge: vi.fn(async () => undefined),
    fetch: vi.fn(async (): Promise<void> => undefined),
    pull: vi.fn(async (): Promise<MergeResult> => ({ kind: "merged" })),
    push: vi.fn(async () => undefined),
    cancel: vi.fn(),
    setup: vi.fn(async () => undefined),
    onProgress(handler: (progress: GitProgress) => void) {
      progress.add(handler);
      return () => progress.delete(handler);
    },
  } satisfies SyncProvider;
  const send = (event: GitProgress) => progress.forEach((handler) => handler(event));
  return { provider, send, listeners: progress };
}

function entryFor(provider: SyncProvider, detected = true): ProviderEntry {
  return { ...GIT_ENTRY, create: () => provider, detect: async () => detected };
}

let visible = true;
const focus = new Set<() => void>();
const watch: WindowWatch = {
  visible: () => visible,
  onFocus(handler) {
    focus.add(handler);
    return () => focus.delete(handler);
  },
};

/** Where saves and Git's writes take turns, as in the session. */
let diskQueue = new SerialQueue();
const hooks = {
  prepare: vi.fn(async () => undefined),
  changed: vi.fn(async () => undefined),
  hold: <T>(work: () => Promise<T>) => diskQueue.run(work),
  pauseSaves: <T>(work: () => Promise<T>) => {
    pausedSaves++;
    return work().finally(() => pausedSaves--);
  },
};
let pausedSaves = 0;

const stores: SyncStore[] = [];

async function started(provider: SyncProvider, detected = true): Promise<SyncStore> {
  const store = new SyncStore("/p", hooks, [entryFor(provider, detected)], watch);
  stores.push(store);
  await store.ready;
  return store;
}

beforeEach(() => {
  vi.useFakeTimers();
  diskQueue = new SerialQueue();
  visible = true;
});

afterEach(() => {
  for (const store of stores.splice(0)) store.dispose();
  vi.useRealTimers();
  vi.clearAllMocks();
});

test("an empty registry is refused", () => {
  expect(() => new SyncStore("/p", hooks, [], watch)).toThrow("No sync providers are registered.");
});

test("a folder outside a repository is offered the start view", async () => {
  const { provider } = fakeProvider(null);
  const store = await started(provider, false);
  expect([store.state, store.managed]).toEqual(["none", false]);
  expect(syncSummary(store.state, store.status, store.provider)).toEqual({
    label: "Versions",
    value: "Not set up",
    title: "Choose how to keep versions of this project",
  });
});

test("without Git the state is missing until a refresh finds it", async () => {
  const { provider } = fakeProvider();
  const message = "Orvu couldn't find Git on this computer.";
  provider.status.mockRejectedValueOnce({ kind: "missing", message, files: [] });
  const store = await started(provider, false);
  expect([store.state, store.missing]).toEqual(["missing", message]);

  provider.status.mockRejectedValueOnce({ kind: "failed", message: "Disk hiccup", files: [] });
  await store.refresh();
  expect(store.state).toBe("missing");

  await store.refresh();
  expect([store.state, store.missing]).toEqual(["ready", null]);
});

test("refreshes that overlap share one status call", async () => {
  const { provider } = fakeProvider();
  const store = await started(provider);
  provider.status.mockClear();
  await Promise.all([store.refresh(), store.refresh(), store.refresh()]);
  expect(provider.status).toHaveBeenCalledOnce();
});

test("two quick commits run one; the second does nothing and answers false", async () => {
  const { provider } = fakeProvider();
  const store = await started(provider);
  const first = store.commit("Fix", ["a.tex"]);
  const second = store.commit("Fix", ["a.tex"]);
  expect(await Promise.all([first, second])).toEqual([true, false]);
  expect(provider.saveVersion).toHaveBeenCalledOnce();
  expect(hooks.prepare).toHaveBeenCalledOnce();
});

test.each([
  [["a.tex"], "Committed 1 file."],
  [["a.tex", "b.tex", "c.tex"], "Committed 3 files."],
])("a commit of %j announces %s", async (paths, text) => {
  const { provider } = fakeProvider();
  const store = await started(provider);
  await store.commit("Fix", paths);
  expect(store.notice).toEqual({ tone: "ok", text, kind: null, files: [] });
  expect(provider.saveVersion).toHaveBeenCalledWith("Fix", paths);
});

test("a commit during a merge finishes it and reloads the files", async () => {
  const { provider } = fakeProvider(gitStatus({ operation: "merging" }));
  const store = await started(provider);
  await store.commit("Merge branch 'x'", ["a.tex"]);
  expect(provider.finishMerge).toHaveBeenCalledWith("Merge branch 'x'", ["a.tex"]);
  expect(provider.saveVersion).not.toHaveBeenCalled();
  expect(store.notice?.text).toBe("Merge finished.");
  expect(hooks.changed).toHaveBeenCalledOnce();
});

test("a cancelled pull says so for six seconds, then nothing", async () => {
  const { provider } = fakeProvider();
  provider.pull.mockRejectedValueOnce({ kind: "cancelled", message: "Cancelled.", files: [] });
  const store = await started(provider);
  await store.pull();
  expect(store.notice).toMatchObject({
    tone: "info",
    text: "Pull cancelled. Nothing was changed here.",
  });
  vi.advanceTimersByTime(NOTICE_MS - 1);
  expect(store.notice).not.toBeNull();
  vi.advanceTimersByTime(1);
  expect(store.notice).toBeNull();
});

test("a pull with conflicts keeps its notice with the files, until dismissed", async () => {
  const { provider } = fakeProvider();
  provider.pull.mockResolvedValueOnce({ kind: "conflicts", files: ["a.tex", "b.tex"] });
  const store = await started(provider);
  await store.pull();
  expect(store.notice).toEqual({
    tone: "error",
    text: "Someone else changed the same lines as you in 2 files. Choose what to keep in each one, then finish the merge.",
    kind: "unresolved",
    files: ["a.tex", "b.tex"],
  });
  vi.advanceTimersByTime(10 * NOTICE_MS);
  expect(store.notice?.kind).toBe("unresolved");
  expect(hooks.changed).toHaveBeenCalledOnce();
});

test("a rejected push shows the core's message, then fetches quietly", async () => {
  const { provider } = fakeProvider();
  const message = "The server has commits that you don't have yet.";
  provider.push.mockRejectedValueOnce({ kind: "rejected", message, files: [] });
  const store = await started(provider);
  await store.push(false);
  expect(store.notice).toMatchObject({ tone: "error", text: message, kind: "rejected" });
  expect(provider.fetch).toHaveBeenCalledOnce();
  expect(store.lastFetch).not.toBeNull();
});

test("a quiet fetch that fails keeps its error out of the notices, unless another Git is busy", async () => {
  const { provider } = fakeProvider();
  const store = await started(provider);
  provider.fetch.mockRejectedValueOnce({ kind: "busy", message: "Busy.", files: [] });
  await store.fetch(true);
  expect(store.fetchError).toBeNull();
  provider.fetch.mockRejectedValueOnce({ kind: "offline", message: "No network.", files: [] });
  await store.fetch(true);
  expect(store.fetchError?.kind).toBe("offline");
  expect(store.notice).toBeNull();
  await store.fetch(true);
  expect(store.fetchError).toBeNull();
});

test("a pull waits for a quiet fetch in flight, since the core takes one at a time", async () => {
  const { provider } = fakeProvider();
  const store = await started(provider);
  const fetching = deferred();
  provider.fetch.mockReturnValueOnce(fetching.promise);
  const quiet = store.fetch(true);
  const pulling = store.pull();
  await vi.waitFor(() => expect(store.busy?.kind).toBe("pull"));
  expect(provider.pull).not.toHaveBeenCalled();
  fetching.resolve();
  await Promise.all([quiet, pulling]);
  expect(provider.pull).toHaveBeenCalledOnce();
});

test("a cancel while a pull waits for a quiet fetch stops the fetch and never starts the pull", async () => {
  const { provider } = fakeProvider();
  const store = await started(provider);
  const fetching = deferred();
  provider.fetch.mockReturnValueOnce(fetching.promise);
  provider.cancel.mockImplementation(() =>
    fetching.reject({ kind: "cancelled", message: "Cancelled.", files: [] }),
  );
  void store.fetch(true);
  const pulling = store.pull();
  await vi.waitFor(() => expect(store.busy?.kind).toBe("pull"));
  store.cancel();
  await pulling;
  expect(provider.cancel).toHaveBeenCalledOnce();
  expect(provider.pull).not.toHaveBeenCalled();
  // The server was never reached: nothing may say what it holds.
  expect(store.notice?.text).toBe("Pull cancelled. Nothing was changed here.");
  expect(store.fetchError).toBeNull();
  expect(store.lastFetch).toBeNull();
  expect(remoteState(store.status!, store.terms, store.lastFetch, Date.now())).toBe(
    "The server hasn't been checked yet",
  );
  await store.pull();
  expect(provider.pull).toHaveBeenCalledOnce();
});

const BRANCH: GitBranch = {
  name: "review",
  remote: null,
  current: false,
  upstream: null,
  ahead: 0,
  behind: 0,
  gone: false,
  summary: "",
  time: 0,
};
const CHANGE = { path: "a.tex", oldPath: null, kind: "modified" } as const;

test.each([
  { name: "switchBranch", run: (store: SyncStore) => store.switchBranch(BRANCH), waits: true },
  { name: "merge", run: (store: SyncStore) => store.merge("review"), waits: true },
  { name: "abortMerge", run: (store: SyncStore) => store.abortMerge(), waits: true },
  { name: "discard", run: (store: SyncStore) => store.discard(CHANGE), waits: true },
  // A stalling server must not keep a save that the user asks for waiting; timed ones wait.
  { name: "pull", run: (store: SyncStore) => store.pull(), waits: false },
] as const)(
  "while $name runs in Git, every save waits: $waits, or else the timed ones",
  async ({ name, run, waits }) => {
    const { provider } = fakeProvider();
    const store = await started(provider);
    const git = deferred<never>();
    vi.spyOn(provider, name).mockReturnValue(git.promise);
    const running = run(store);
    await vi.waitFor(() => expect(provider[name]).toHaveBeenCalled());
    let saved = false;
    const saving = diskQueue.run(async () => void (saved = true));
    await vi.advanceTimersByTimeAsync(0);
    expect([saved, pausedSaves]).toEqual(waits ? [false, 0] : [true, 1]);
    git.reject({ kind: "failed", message: "Stopped.", files: [] });
    await Promise.all([running, saving]);
    expect(saved).toBe(true);
  },
);

test("progress reaches the running operation, but never that of a fetch", async () => {
  const { provider, send } = fakeProvider();
  const store = await started(provider);
  const pulling = deferred<{ kind: "merged" }>();
  provider.pull.mockReturnValueOnce(pulling.promise);
  const pull = store.pull();
  await vi.waitFor(() => expect(provider.pull).toHaveBeenCalled());
  const receiving = { operation: "pull", phase: "Receiving objects", percent: 40 } as const;
  send(receiving);
  send({ operation: "fetch", phase: "Counting objects", percent: 90 });
  expect(store.busy).toMatchObject({ kind: "pull", progress: receiving, cancellable: true });
  store.cancel();
  expect(provider.cancel).toHaveBeenCalledOnce();
  pulling.resolve({ kind: "merged" });
  await pull;
  expect(store.busy).toBeNull();
});

test("opening the panel lists the branches that its fetch found on the server", async () => {
  const { provider } = fakeProvider();
  const store = await started(provider);
  const fetching = deferred();
  provider.fetch.mockReturnValueOnce(fetching.promise);
  const figures: GitBranch = {
    name: "figures",
    remote: "origin",
    current: false,
    upstream: null,
    ahead: 0,
    behind: 0,
    gone: false,
    summary: "Add the figures",
    time: 0,
  };
  store.setOpen(true);
  await vi.waitFor(() => expect(provider.fetch).toHaveBeenCalledOnce());
  provider.branches.mockResolvedValue([figures]);
  fetching.resolve();
  await vi.waitFor(() => expect(store.branches).toEqual([figures]));
});

test("timers refresh every 30 s while visible, and every 4 s with a fetch every 3 min when open", async () => {
  const { provider } = fakeProvider();
  const store = await started(provider);
  provider.status.mockClear();
  vi.advanceTimersByTime(CLOSED_REFRESH_MS);
  expect(provider.status).toHaveBeenCalledTimes(1);
  visible = false;
  vi.advanceTimersByTime(2 * CLOSED_REFRESH_MS);
  expect(provider.status).toHaveBeenCalledTimes(1);

  visible = true;
  store.setOpen(true);
  await vi.waitFor(() => expect(provider.fetch).toHaveBeenCalledTimes(1));
  provider.status.mockClear();
  provider.fetch.mockClear();
  await vi.advanceTimersByTimeAsync(OPEN_FETCH_MS);
  expect(provider.status.mock.calls.length).toBeGreaterThanOrEqual(OPEN_FETCH_MS / OPEN_REFRESH_MS);
  expect(provider.fetch).toHaveBeenCalledTimes(1);

  for (const handler of focus) handler();
  expect(provider.status).toHaveBeenCalled();
  store.dispose();
});

test("disposing during a commit leaves no timer or listener, and its answer changes nothing", async () => {
  const { provider, listeners } = fakeProvider();
  const store = await started(provider);
  const committing = deferred();
  provider.saveVersion.mockReturnValueOnce(committing.promise);
  const commit = store.commit("Fix", ["a.tex"]);
  await vi.waitFor(() => expect(provider.saveVersion).toHaveBeenCalled());
  store.dispose();
  expect(vi.getTimerCount()).toBe(0);
  expect([listeners.size, focus.size]).toEqual([0, 0]);
  provider.status.mockClear();
  committing.resolve();
  await commit;
  expect([store.notice, store.version]).toEqual([null, 0]);
  expect(provider.status).not.toHaveBeenCalled();
});

test.each([
  [
    { kind: "conflict", message: "Both changed it.", files: ["a.tex", 3] },
    "conflict",
    ["a.tex", "3"],
  ],
  [{ kind: null, message: "No remote.", files: "a.tex" }, "failed", []],
  ["fatal: not a git repository", "failed", []],
  [new Error("Load failed"), "failed", []],
])("a rejection %j becomes a Git error of kind %s", (failure, kind, files) => {
  expect(gitFailure(failure)).toMatchObject({ kind, files });
});

test.each([
  ["main", gitStatus()],
  ["main, 1 change", gitStatus({ changes: [{ path: "a.tex", oldPath: null, kind: "modified" }] })],
  [
    "Older version",
    gitStatus({ branch: { head: null, oid: "abc", upstream: null, ahead: 0, behind: 0 } }),
  ],
])("the status bar reads %s", (value, status) => {
  const summary = syncSummary("ready", status, GIT_ENTRY.create("/p"));
  expect(summary).toEqual({ label: "Git", value, title: `${value}. Open the sync panel.` });
});
