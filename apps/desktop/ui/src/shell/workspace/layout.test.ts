// @vitest-environment jsdom
import { beforeEach, expect, test } from "vitest";
import { Layout } from "./layout.svelte";

beforeEach(() => localStorage.clear());

function layoutAt(width: number): Layout {
  const layout = new Layout();
  layout.resizeWindow(width);
  return layout;
}

const openPanel = (layout: Layout, id = "document") => (layout.panel.id = id);

test.each([
  [1099, true, { sidebarDocked: false, panelDocked: false, previewWidth: 550 }],
  [1100, false, { sidebarDocked: true, panelDocked: true }],
  [1235, true, { sidebarDocked: true, panelDocked: false, previewWidth: 500 }],
  [1236, true, { sidebarDocked: true, panelDocked: true, previewWidth: 320 }],
  [600, true, { previewWidth: 320 }],
])("%d pixels with a panel (preview: %s) give %j", (width, previewShown, expected) => {
  const layout = Object.assign(layoutAt(width), { previewShown });
  openPanel(layout);
  expect(layout).toMatchObject(expected);
});

test("wide and narrow windows remember their own preview width; nonsense is ignored", () => {
  localStorage.setItem("preview-width", "0");
  localStorage.setItem("preview-ratio-narrow", "0.9");
  expect([layoutAt(1440).previewWidth, layoutAt(900).previewWidth]).toEqual([500, 450]);

  for (const [window, preview] of [
    [1440, 640],
    [1000, 400],
  ]) {
    const layout = layoutAt(window);
    layout.resizePreview(preview);
    layout.rememberPreviewWidth();
  }
  expect([layoutAt(1600).previewWidth, layoutAt(900).previewWidth]).toEqual([640, 360]);
});

test("Escape closes what floats, then the problem list, and never a docked panel", () => {
  const layout = layoutAt(900);
  layout.showProblems();
  layout.toggleSidebar();
  openPanel(layout);
  layout.dismiss();
  expect(layout).toMatchObject({ sidebarShown: false, panelFloats: false, problemsOpen: true });

  layout.resizeWindow(1440);
  openPanel(layout);
  expect([layout.dismiss(), layout.dismiss()]).toEqual([true, false]);
  expect(layout).toMatchObject({ panelDocked: true, problemsOpen: false });
});

test.each([
  ["a hidden preview", false, false],
  ["the research board", true, true],
])("Escape leaves a problem list under %s for the view in front", (_, previewShown, covered) => {
  const layout = layoutAt(1440);
  layout.showProblems();
  layout.previewShown = previewShown;
  expect(layout.dismiss(covered)).toBe(false);
  expect(layout.problemsOpen).toBe(true);
});

test.each([
  ["document", false],
  ["bibliography", true],
  ["project-search", true],
])("showing the floating sidebar keeps the %s panel: %s", (id, kept) => {
  const layout = layoutAt(900);
  openPanel(layout, id);
  layout.toggleSidebar();
  expect(layout).toMatchObject({ sidebarFloats: true, panel: { id: kept ? id : null } });
});
