// @vitest-environment jsdom
import { describe, expect, it, vi } from "vitest";
import type { PanelOptions } from "@/panels/settings/panel.svelte";
import type { App } from "../app.svelte";
import settings from "./settings";

/** A project as the settings feature sees it: only its build's toolchain matters. */
const project = () => ({
  session: { build: { toolchain: null, refreshToolchain: vi.fn(() => Promise.resolve()) } },
});

describe("the settings feature", () => {
  it("tells the project open when TeX finished installing, not the one open when it began", async () => {
    const before = project();
    const after = project();
    const projects = { shown: before as ReturnType<typeof project> | null };
    const open = vi.fn((_load: unknown, _options: () => Promise<PanelOptions>) =>
      Promise.resolve(),
    );
    const app = { projects, dialogs: { open }, actions: { add: vi.fn() } } as unknown as App;
    settings(app);

    app.openSettings?.("building");
    await vi.waitFor(() => expect(open).toHaveBeenCalledOnce());
    projects.shown = after;
    (await open.mock.calls[0][1]()).onInstalled?.();

    expect(after.session.build.refreshToolchain).toHaveBeenCalledOnce();
    expect(before.session.build.refreshToolchain).not.toHaveBeenCalled();
  });
});
