// @vitest-environment jsdom
import { beforeAll, expect, test } from "vitest";
import { settings } from "./store.svelte";
import { applyAppearance, currentTheme, toggleTheme } from "./theme.svelte";

// The system asks for dark colours throughout.
beforeAll(() => {
  window.matchMedia = (query: string) =>
    ({
      matches: query.includes("dark"),
      media: query,
      addEventListener: () => undefined,
      removeEventListener: () => undefined,
    }) as unknown as MediaQueryList;
});

test.each([
  ["system", "dark", null, "light"],
  ["light", "light", "light", "dark"],
  ["dark", "dark", "dark", "light"],
] as const)("the setting %s shows %s colours", (theme, shown, attribute, toggled) => {
  settings.update("theme", theme);
  applyAppearance();
  expect(currentTheme()).toBe(shown);
  expect(document.documentElement.getAttribute("data-theme")).toBe(attribute);
  toggleTheme();
  expect(settings.current.theme).toBe(toggled);
});

test("the editor's measures reach the page at once", () => {
  settings.update("editorWidth", "wide");
  settings.update("editorFontSize", 18.5);
  applyAppearance();
  const { style } = document.documentElement;
  expect(["--column-width", "--text-body"].map((name) => style.getPropertyValue(name))).toEqual([
    "760px",
    "18.5px",
  ]);
});
