import { MediaQuery } from "svelte/reactivity";
import { EDITOR_WIDTHS } from "./schema";
import { settings } from "./store.svelte";

let systemIsDark: MediaQuery | undefined;

/** The colours on screen: the chosen theme, or the system's. Views that read it follow it. */
export function currentTheme(): "light" | "dark" {
  const { theme } = settings.current;
  if (theme !== "system") return theme;
  systemIsDark ??= new MediaQuery("prefers-color-scheme: dark");
  return systemIsDark.current ? "dark" : "light";
}

export function toggleTheme(): void {
  settings.update("theme", currentTheme() === "dark" ? "light" : "dark");
}

/** Writes the theme and the editor's measures to the page. Run it in an effect. */
export function applyAppearance(): void {
  const { theme, editorFontSize, editorLineHeight, editorWidth } = settings.current;
  const root = document.documentElement;
  if (theme === "system") root.removeAttribute("data-theme");
  else root.setAttribute("data-theme", theme);
  root.style.setProperty("--text-body", `${editorFontSize}px`);
  root.style.setProperty("--leading-body", String(editorLineHeight));
  root.style.setProperty("--column-width", `${EDITOR_WIDTHS[editorWidth]}px`);
}
