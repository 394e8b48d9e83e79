import { EDITOR_MODES, modeAfter } from "@/settings/editor-modes";
import { settings } from "@/settings/store.svelte";
import { currentTheme, toggleTheme } from "@/settings/theme.svelte";
import type { App } from "../app.svelte";

export default function appearance({ actions }: App): void {
  const nextMode = () => modeAfter(settings.current.editorMode);

  actions.add({
    theme: {
      run: toggleTheme,
      palette: () => ({
        label: currentTheme() === "dark" ? "Switch to light theme" : "Switch to dark theme",
      }),
    },
  });

  actions.addForProject({
    sidebar: {
      run: ({ layout }) => layout.toggleSidebar(),
      checked: ({ layout }) => layout.sidebarShown,
    },
    focus: {
      run: () => settings.toggle("dimParagraphs"),
      checked: () => settings.current.dimParagraphs,
      palette: () => ({
        label: settings.current.dimParagraphs
          ? "Stop dimming other paragraphs"
          : "Dim other paragraphs",
      }),
    },
    "editor-mode-next": {
      run: () => settings.update("editorMode", nextMode().mode),
      palette: () => ({ detail: `${nextMode().label} mode` }),
    },
  });

  for (const { mode, action, description } of EDITOR_MODES) {
    const isCurrent = () => settings.current.editorMode === mode;
    actions.addForProject({
      [action]: {
        run: () => settings.update("editorMode", mode),
        checked: isCurrent,
        palette: () => (isCurrent() ? null : { detail: description }),
      },
    });
  }
}
