import { call } from "@/bridge/call";
import { expect, test, vi } from "vitest";
import type { Workspace } from "../workspace/workspace.svelte";
import { changeLayout } from "./templates";

vi.mock("@/bridge/call", () => ({ call: vi.fn() }));

test("the layout dialog gets the main file as it is once the tools have answered", async () => {
  let answer!: (toolchain: unknown) => void;
  vi.mocked(call).mockImplementation(() => new Promise((resolve) => (answer = resolve)));
  let text = "\\documentclass{article}\nDraft";
  const open = vi.fn(async () => {});
  const workspace = {
    session: {
      project: { root: "main.tex", bibFiles: [] },
      buffers: { read: async () => text },
    },
    dialogs: { open },
  } as unknown as Workspace;

  const opening = changeLayout(workspace);
  await vi.waitFor(() => expect(call).toHaveBeenCalledWith("toolchain"));
  text += " typed while the tools were probed";
  answer({ biber: true });
  await opening;
  expect(open).toHaveBeenCalledWith(
    expect.any(Function),
    expect.objectContaining({ source: text, biber: true }),
  );
});
