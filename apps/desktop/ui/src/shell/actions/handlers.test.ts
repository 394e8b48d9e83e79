// @vitest-environment jsdom
import { call } from "@/bridge/call";
import { ACTIONS } from "@/settings/actions";
import { mount, unmount } from "svelte";
import { expect, onTestFinished, test, vi } from "vitest";
import { deferred } from "../../../test-support/deferred";
import Started from "../../../test-support/Started.svelte";
import { App, type Feature } from "../app.svelte";
import { onKeyFirst } from "./keyboard";

vi.mock("@/bridge/call", () => ({
  call: vi.fn(async () => null),
  callForBytes: vi.fn(async () => new Uint8Array()),
  callWithBytes: vi.fn(async () => null),
}));

const features = import.meta.glob<Feature>(["../features/*.ts", "!**/*.test.ts"], {
  eager: true,
  import: "default",
});

function startApp(): App {
  let app!: App;
  const start = () => {
    app = new App();
    for (const feature of Object.values(features)) feature(app);
  };
  const view = mount(Started, { target: document.body, props: { start } });
  onTestFinished(() => unmount(view));
  return app;
}

test("every action has a handler once the features are in, so none lacks its menu item", () => {
  const app = startApp();
  // These two are offered only while a research space is linked to Zotero, or while Orvu can
  // update itself.
  const conditional = new Set(["zotero-sync", "check-updates"]);
  const unhandled = ACTIONS.filter(({ id }) => !conditional.has(id) && !app.actions.find(id));
  expect(unhandled.map(({ id }) => id)).toEqual([]);
});

test("no import starts while a project is being opened", () => {
  const app = startApp();
  const imports = () => [
    app.actions.isEnabled("import-docx"),
    app.actions.isEnabled("import-markdown"),
  ];
  expect(imports()).toEqual([true, true]);
  app.projects.opening = "/papers/tides";
  expect(imports()).toEqual([false, false]);
});

test.each([
  [
    "New project",
    { code: "KeyN", key: "n" },
    "toolchain",
    () => import("@/panels/templates/LayoutDialog.svelte"),
  ],
  [
    "Settings",
    { code: "Comma", key: "," },
    "updates_available",
    () => import("@/panels/settings/SettingsPanel.svelte"),
  ],
])(
  "%s, its chord pressed twice while the core is asked for its dialog, opens one",
  async (...[, press, slow, load]) => {
    // The dialog's code loads on its first opening, which on a busy machine takes longer than the
    // wait below, which is for the dialog alone.
    await load();
    const answer = deferred<unknown>();
    vi.mocked(call).mockImplementation(async (name) => (name === slow ? answer.promise : null));
    onTestFinished(() => void vi.mocked(call).mockImplementation(async () => null));
    const app = startApp();
    const chord = () =>
      onKeyFirst(app, new KeyboardEvent("keydown", { ...press, ctrlKey: true, cancelable: true }));
    const asked = () => vi.mocked(call).mock.calls.filter(([name]) => name === slow).length;

    chord();
    await vi.waitFor(() => expect(call).toHaveBeenCalledWith(slow), 10_000);
    const before = asked();
    chord();
    answer.resolve(false);
    await vi.waitFor(() => expect(app.dialogs.views).toHaveLength(1), { timeout: 10_000 });
    expect(asked()).toBe(before);
  },
);
