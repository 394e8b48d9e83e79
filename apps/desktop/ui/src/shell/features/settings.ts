import { updatesAvailable } from "@/bridge/app";
import { listen } from "@/bridge/events";
import { focusWindow, SETTINGS_REQUEST } from "@/bridge/window";
import { Installer } from "@/session/build/installer.svelte";
import type { App } from "../app.svelte";
import { SECTIONS, type SectionId } from "@/panels/settings/search";
import { captureShortcut } from "../capture-shortcut.svelte";

/** The settings panel, with the about view as its last section. */
export default function settings(app: App): void {
  // An installation of TeX goes on when the panel that started it is closed.
  const texInstaller = new Installer();
  const canUpdate = updatesAvailable().catch(() => false);

  function open(section: SectionId): Promise<void> {
    return app.dialogs.open(
      () => import("@/panels/settings/SettingsPanel.svelte"),
      async () => ({
        section,
        canUpdate: await canUpdate,
        toolchain: app.projects.shown?.session.build.toolchain ?? null,
        get captureFailure() {
          return captureShortcut.failure;
        },
        texInstaller,
        // The installation outlasts the panel, and another project may be open when it ends.
        onInstalled: () => void app.projects.shown?.session.build.refreshToolchain(),
      }),
    );
  }

  app.openSettings = (section) => void open(section);
  app.actions.add({
    settings: { run: () => open("general") },
    about: { run: () => open("about") },
  });

  // The research window sends people here, say to connect Zotero.
  listen<{ section?: unknown } | null>(SETTINGS_REQUEST, (request) => {
    const section = SECTIONS.find(({ id }) => id === request?.section)?.id ?? "general";
    void focusWindow().catch(() => {});
    void open(section);
  });
}
