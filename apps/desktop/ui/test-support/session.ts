import { onTestFinished } from "vitest";
import type { OutsideChange } from "@/bridge/watch";
import { notices } from "@/kit/notices.svelte";
import { Session } from "@/session/session.svelte";
import { MemoryCore } from "./memory-core";

type Reported = Pick<OutsideChange, "kind" | "path"> & Partial<OutsideChange>;

/** A session on a project in memory, with `open` loaded as well. Needs the jsdom environment. */
export async function openSession(files: Record<string, string>, open: string[] = []) {
  localStorage.clear();
  notices.clear();
  const core = new MemoryCore(files);
  const session = await Session.open(core.dir);
  onTestFinished(() => session.dispose());
  await session.sources.refresh();
  for (const path of open) await session.buffers.load(path);

  /** Reports outside changes and resolves once the session has followed them. */
  const changedOutside = (...changes: Reported[]) =>
    new Promise<void>((resolve) => {
      session.outside.onBatch(() => resolve());
      core.report(...changes);
    });
  return { core, session, changedOutside };
}
