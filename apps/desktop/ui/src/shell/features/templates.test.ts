import { call } from "@/bridge/call";
import { expect, test, vi } from "vitest";
import { modals } from "@/kit/modals.svelte";
import { DialogHost } from "../views/dialog-host.svelte";
import type { Workspace } from "../workspace/workspace.svelte";
import { changeLayout } from "./templates";

vi.mock("@/bridge/call", () => ({ call: vi.fn() }));

test("the layout dialog gets the main file as it is once the tools have answered", async () => {
  let answer!: (toolchain: unknown) => void;
  vi.mocked(call).mockImplementation(() => new Promise((resolve) => (answer = resolve)));
  let text = "\\documentclass{article}\nDraft";
  const dialogs = new DialogHost();
  const workspace = {
    session: {
      project: { root: "main.tex", bibFiles: [] },
      buffers: { read: async () => text },
    },
    dialogs,
  } as unknown as Workspace;

  const opening = changeLayout(workspace);
  await vi.waitFor(() => expect(call).toHaveBeenCalledWith("toolchain"));
  // Opening already while the tools are probed, so that its chord pressed again opens no other.
  expect(modals.anyOpen).toBe(true);
  text += " typed while the tools were probed";
  answer({ biber: true });
  await opening;
  expect(dialogs.views).toHaveLength(1);
  expect(dialogs.views[0].props).toMatchObject({ source: text, biber: true });
  expect(modals.anyOpen).toBe(false);
});
