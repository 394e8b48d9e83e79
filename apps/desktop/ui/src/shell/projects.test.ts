// @vitest-environment jsdom
import { beforeEach, expect, test, vi } from "vitest";
import type { Session } from "@/session/session.svelte";
import { Projects } from "./projects.svelte";
import type { Workspace } from "./workspace/workspace.svelte";

const opened = vi.hoisted(() => new Map<string, Promise<unknown>>());
vi.mock("@/session/session.svelte", () => ({
  Session: { open: (folder: string) => opened.get(folder)! },
}));
vi.mock("@/bridge/project", () => ({
  projectService: { open: (folder: string) => Promise.resolve({ dir: folder }) },
}));
vi.mock("@/bridge/app", () => ({ quitApp: vi.fn() }));
vi.mock("@/bridge/dialogs", () => ({ pickFolder: vi.fn() }));

const sessionOf = (dir: string) =>
  ({ readOnly: false, active: "main.tex", project: { dir }, dispose() {} }) as unknown as Session;

/** A workspace whose close check agrees, leaving its session read-only as the real one does. */
const workspaceOf = (session: Session) =>
  ({
    session,
    mayClose: async () => ((session.readOnly = true), true),
    dispose() {},
    own() {},
  }) as unknown as Workspace;

let projects: Projects;
let first: Session;
beforeEach(async () => {
  opened.clear();
  first = sessionOf("/first");
  opened.set("/first", Promise.resolve(first));
  projects = new Projects(workspaceOf);
  await projects.open("/first");
});

test.each([
  ["opens", true],
  ["fails to open", false],
])("a project that leaves for another stays read-only until the other %s", async (_, opens) => {
  let settle!: () => void;
  const second = sessionOf("/second");
  opened.set(
    "/second",
    new Promise((resolve, reject) => (settle = () => (opens ? resolve(second) : reject("gone")))),
  );
  const switching = projects.open("/second");
  await vi.waitFor(() => expect(first.readOnly).toBe(true), 10_000);
  // A restart that failed meanwhile gives back only a project that stays.
  projects.stay();
  expect(first.readOnly).toBe(true);

  settle();
  await switching;
  expect(projects.shown?.session).toBe(opens ? second : first);
  expect(projects.shown?.session.readOnly).toBe(false);
  projects.stay();
  expect(projects.shown?.session.readOnly).toBe(false);
});
