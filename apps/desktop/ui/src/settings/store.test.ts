// @vitest-environment jsdom
import { beforeEach, expect, test, vi } from "vitest";
import { defaultSettings, settingsFrom } from "./schema";
import { SettingsStore } from "./store.svelte";

beforeEach(() => {
  vi.restoreAllMocks();
  localStorage.clear();
});

test.each([
  [
    { editorFontSize: 30, buildDelay: -5 },
    { editorFontSize: 22, buildDelay: 0 },
  ],
  [{ editorFontSize: 15.3 }, { editorFontSize: 15.3 }],
  [{ editorFontSize: "16", theme: "sepia", autosave: 0 }, {}],
  [
    { focusByDefault: false, inlineRendering: false },
    { dimParagraphs: false, editorMode: "source" },
  ],
  [{ inlineRendering: false, editorMode: "visual" }, { editorMode: "visual" }],
  [
    { shortcuts: { source: "Mod+Shift+R", bold: 5, save: null, build: "Mod+Shift+Digit2" } },
    { shortcuts: { "editor-mode-next": "Mod+Shift+R", save: null, build: "Mod+@" } },
  ],
  [{ zoteroLibrary: { type: "group", id: 1.5 }, guide: { dir: "/guide" } }, {}],
  [
    { zoteroLibrary: { type: "user", id: 7, name: "x" } },
    { zoteroLibrary: { type: "user", id: 7 } },
  ],
  [["dark"], {}],
  [null, {}],
])("%j reads as the defaults with %j", (stored, differences) => {
  expect(settingsFrom(stored)).toEqual({ ...defaultSettings(), ...differences });
});

test("the older keys count only while there are no readable settings", () => {
  localStorage.setItem("theme", "light");
  localStorage.setItem("inline-rendering", "false");
  localStorage.setItem("settings", "{damaged");
  expect(new SettingsStore().current).toMatchObject({ theme: "light", editorMode: "source" });
  localStorage.setItem("settings", "{}");
  expect(new SettingsStore().current).toEqual(defaultSettings());
});

test("a change reaches the other window", () => {
  const [main, research] = [new SettingsStore(), new SettingsStore()];
  research.update("editorMode", "visual");
  dispatchEvent(new StorageEvent("storage", { key: "settings" }));
  expect(main.current.editorMode).toBe("visual");
});

test("a full storage leaves the change in effect", () => {
  vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
    throw new DOMException("full", "QuotaExceededError");
  });
  const store = new SettingsStore();
  store.toggle("autosave");
  expect(store.current.autosave).toBe(false);
});
