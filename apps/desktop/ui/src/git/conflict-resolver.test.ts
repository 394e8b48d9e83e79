import type { GitConflict } from "@/bridge/git";
import { expect, test, vi } from "vitest";
import { ConflictResolution } from "./conflict-resolver.svelte";
import type { SyncHost } from "./host";
import { gitProvider } from "./provider";

const CONFLICT: GitConflict = {
  path: "a.tex",
  kind: "text",
  base: "a\nb\nc\nd\ne\n",
  ours: "a\nX\nc\nd\nV\n",
  theirs: "a\nY\nc\nd\nW\n",
  working: "<<<<<<< HEAD\n",
  incoming: null,
};

// The core's answers stand in for a repository here; the real one is driven end to end.
function resolverFor(conflict: GitConflict, host: Partial<SyncHost> = {}) {
  const provider = { ...gitProvider("/p"), conflict: async () => conflict };
  const fullHost: SyncHost = {
    canOpen: () => true,
    openFile: () => undefined,
    keptIn: async () => "history",
    discard: async () => true,
    restore: async () => undefined,
    applyMerge: vi.fn(async () => undefined),
    resolveSide: vi.fn(async () => undefined),
    ...host,
  };
  return { resolver: new ConflictResolution("a.tex", provider, fullHost), host: fullHost };
}

test("choosing moves on to the next open conflict and saves once all are chosen", async () => {
  const { resolver, host } = resolverFor(CONFLICT);
  await resolver.load();
  expect(resolver.conflicts).toHaveLength(2);
  resolver.choose(0, { kind: "ours" });
  expect(resolver.current).toBe(1);
  expect(await resolver.save()).toBe(false);
  resolver.choose(1, { kind: "theirs" });
  expect(resolver.current).toBe(1);
  expect(resolver.result).toBe("a\nX\nc\nd\nW\n");
  expect(await resolver.save()).toBe(true);
  expect(host.applyMerge).toHaveBeenCalledWith("a.tex", "a\nX\nc\nd\nW\n", "<<<<<<< HEAD\n");
});

test("the edit box starts with both sides and an empty one removes the lines", async () => {
  const { resolver } = resolverFor(CONFLICT);
  await resolver.load();
  resolver.edit(0);
  expect(resolver.editText).toBe("X\nY");
  resolver.editText = "";
  resolver.useEdit();
  expect(resolver.resolutions.get(0)).toEqual({ kind: "edit", lines: [] });
  resolver.chooseAll({ kind: "theirs" });
  expect(resolver.result).toBe("a\nY\nc\nd\nW\n");
  resolver.change(1);
  expect([resolver.result, resolver.current]).toEqual([null, 1]);
});

test("a failed save keeps the choices and tells why", async () => {
  const applyMerge = vi.fn(async () => Promise.reject(new Error("a.tex couldn't be saved.")));
  const { resolver } = resolverFor(CONFLICT, { applyMerge });
  await resolver.load();
  resolver.chooseAll({ kind: "ours" });
  expect(await resolver.save()).toBe(false);
  expect(resolver.actionError).toBe("a.tex couldn't be saved.");
  expect(resolver.resolutions.size).toBe(2);
});

test("a file edited by hand after the merge began is told apart, and a deleted one has no merge", async () => {
  const edited = resolverFor({ ...CONFLICT, working: "a\nX\nc\nd\nV\n" }).resolver;
  await edited.load();
  expect(edited.editedSince).toBe(true);
  const deleted = resolverFor({ ...CONFLICT, kind: "deletedByUs", ours: null }).resolver;
  await deleted.load();
  expect([deleted.merge, deleted.editedSince]).toEqual([null, false]);
});
