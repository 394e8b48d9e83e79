import type { OutsideChange } from "@/bridge/watch";
import { notices } from "@/kit/notices.svelte";
import type { Move } from "@/latex/references";
import type { Buffers } from "../buffers.svelte";
import type { BuildLoop } from "../build/build-loop.svelte";
import type { Project } from "../project.svelte";
import type { DiskSync } from "../saving/disk-sync";
import type { SourceTexts } from "../source-texts.svelte";
import { classify } from "./classify";

/** What outside changes touch of the session. */
export interface Follower {
  readonly project: Project;
  readonly buffers: Buffers;
  readonly disk: DiskSync;
  readonly sources: SourceTexts;
  readonly build: BuildLoop;
  readonly active: string | null;
  changeDisk(work: () => Promise<void>): Promise<void>;
  refreshFiles(changed: readonly string[]): Promise<void>;
  close(...paths: string[]): Promise<void>;
}

/** Brings the session up to date with one batch of outside changes. */
export async function followOutsideChanges(
  session: Follower,
  changes: readonly OutsideChange[],
): Promise<void> {
  const { project, buffers, build } = session;
  const openPaths = buffers.all.map((buffer) => buffer.path);
  const batch = classify(changes, openPaths, project.root);
  if (batch.moves.length > 0) await session.changeDisk(async () => move(session, batch.moves));

  // A save may have found a moved file missing before the move was reported.
  const suspect = [...batch.reload, ...batch.gone, ...batch.moves.map(({ to }) => to)];
  const reloaded = await session.disk.reload(suspect);
  const bibFiles = batch.bibliography ? project.pathsOfKind("bib") : [];
  const changed = [...batch.texts, ...bibFiles];
  if (batch.structure) await session.refreshFiles(changed);
  else if (changed.length > 0) await session.sources.refresh(changed);

  // A missing file that is the main file or holds edits waits for the user's decision.
  const dropped = buffers.missing.filter((path) => path !== project.root && !buffers.isDirty(path));
  await session.close(...dropped);

  if (batch.references) build.refreshReferences();
  const rootIsMissing = buffers.missing.includes(project.root ?? "");
  if (reloaded.length + dropped.length > 0 && !rootIsMissing) build.buildNow();
  else if (batch.build) build.scheduleBuild();
}

function move(session: Follower, moves: readonly Move[]): void {
  const { from, to } = moves.find((candidate) => candidate.from === session.active) ?? moves[0];
  for (const move of moves) {
    const buffer = session.buffers.get(move.from);
    if (buffer) session.buffers.move(buffer, move.to);
    session.project.moved(move.from, move.to);
  }
  notices.hint(`${from} was moved to ${to} outside Orvu.`);
}
