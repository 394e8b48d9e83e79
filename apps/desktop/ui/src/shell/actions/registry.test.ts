// @vitest-environment jsdom
import type { MenuEntry } from "@/kit/menu/entries";
import { notices } from "@/kit/notices.svelte";
import { ACTIONS } from "@/settings/actions";
import { recentProjects } from "@/settings/recent-projects.svelte";
import { expect, test, vi } from "vitest";
import { menuEntries, menuSelected } from "../menu/menu-model";
import { paletteEntries } from "../palette/entries";
import { ActionRegistry } from "./registry";

function setUp() {
  const shown = { project: { editorShown: true } as { editorShown: boolean } | null };
  const actions = new ActionRegistry(() => shown.project);
  const projects = { open: vi.fn(), quit: vi.fn() };
  return { shown, actions, projects };
}

function submenu(entries: readonly MenuEntry[], ...path: string[]): readonly MenuEntry[] {
  return path.reduce(
    (level, label) => level.find((entry) => entry.label === label)?.children ?? [],
    entries,
  );
}

const drawn = (entries: readonly MenuEntry[]) =>
  entries.flatMap(({ separated, label }) => (separated ? ["-", label] : [label]));

test("an action runs only where it can, and may hand its key on", () => {
  const { shown, actions } = setUp();
  const run = vi.fn();
  actions.addForProject({ bold: { run }, save: { run }, "move-block-up": { run: () => false } });
  const taken = () =>
    (["bold", "save", "move-block-up", "italic"] as const).filter((id) => actions.run(id));

  expect(taken()).toEqual(["bold", "save"]);
  shown.project = { editorShown: false };
  expect(taken()).toEqual(["save"]);
  shown.project = null;
  expect(taken()).toEqual([]);
  expect(run).toHaveBeenCalledTimes(3);
});

test("a failure that a handler doesn't report reaches the user", async () => {
  const { actions } = setUp();
  actions.add({ build: { run: () => Promise.reject(new Error("The disk is full.")) } });
  actions.run("build");
  await expect.poll(() => notices.current?.text).toBe("The disk is full.");
});

test("the menu holds only what is offered, with no stray separator or empty submenu", () => {
  const context = setUp();
  const run = vi.fn();
  context.actions.addForProject({
    sync: { run },
    "sync-save": { run, menuLabel: () => "Commit..." },
    "sync-pull": { run, offered: () => false },
    "export-html": { run },
  });
  const menu = menuEntries(context);
  expect(drawn(menu)).toEqual(["File", "View", "Sync", "Help"]);
  expect(drawn(submenu(menu, "Sync"))).toEqual(["Show Sync Panel", "-", "Commit..."]);
  expect(drawn(submenu(menu, "File", "Export"))).toEqual(["HTML..."]);

  context.shown.project = null;
  expect(submenu(menuEntries(context), "Sync")[0].disabled).toBe(true);
});

test("recent projects of one name are told apart by their parents", () => {
  const context = setUp();
  context.actions.add({ "open-folder": { run() {} } });
  const recent = () => submenu(menuEntries(context), "File", "Open Recent");
  for (const folder of ["/old/paper", "/home/ada/thesis", "/new/paper"]) recentProjects.add(folder);

  expect(drawn(recent())).toEqual(["paper (new)", "thesis", "paper (old)", "-", "Clear Menu"]);
  menuSelected(recent()[2].id, context);
  expect(context.projects.open).toHaveBeenCalledWith("/old/paper");
  menuSelected("clear-recent", context);
  expect(recent()).toMatchObject([{ label: "Clear Menu", disabled: true }]);
});

test("every action can be reached from the menu, the palette or a chord", () => {
  const context = setUp();
  for (const { id } of ACTIONS) context.actions.add({ [id]: { run() {} } });
  const idsIn = (entries: readonly MenuEntry[]): string[] =>
    entries.flatMap((entry) => (entry.children ? idsIn(entry.children) : entry.id));
  const listed = idsIn([...menuEntries(context), ...paletteEntries(context.actions, [], null)]);
  expect(ACTIONS.filter(({ id, chord }) => !chord && !listed.includes(id))).toEqual([]);
});

test("the palette places other entries among the actions, and keeps a renamed one findable", () => {
  const { actions } = setUp();
  const run = vi.fn();
  actions.add({ save: { run }, submission: { run }, build: { run, enabled: () => false } });
  const named = (label: string) => () => [{ id: label, group: "Run" as const, label, run }];
  const sources = [
    { place: "last", entries: named("main.tex") },
    { place: { after: "history" }, entries: named("Show problems") },
    { place: "first", entries: named("Keep a.tex") },
  ] as const;
  expect(paletteEntries(actions, sources, null)).toMatchObject([
    { label: "Keep a.tex" },
    { label: "Save all", keys: "Ctrl+S" },
    { label: "Show problems" },
    { label: "Package for arXiv or a journal", keywords: "Package for submission" },
    { label: "main.tex" },
  ]);
});
