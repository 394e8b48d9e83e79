// @vitest-environment jsdom
import { ACTIONS } from "@/settings/actions";
import { mount, unmount } from "svelte";
import { expect, onTestFinished, test, vi } from "vitest";
import Started from "../../../test-support/Started.svelte";
import { App, type Feature } from "../app.svelte";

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
