import type { Change, CommitFile, FileDiff } from "@/bridge/git";
import { count } from "@/kit/format";
import { fileName } from "@/kit/paths";
import { isDeletion, lineCounts } from "./diff-rows";
import { isNewFile } from "./panel";
import type { KeptIn } from "./host";
import type { Terms } from "./terms";

export function changeKey(change: Change): string {
  return `${change.kind}:${change.oldPath ?? ""}:${change.path}`;
}

function addedAndRemoved(diff: FileDiff): string {
  const { added, removed } = lineCounts(diff);
  const parts: string[] = [];
  if (added > 0) parts.push(`${count(added, "line")} added`);
  if (removed > 0) parts.push(`${count(removed, "line")} removed`);
  return parts.join(", ");
}

/** What the Changes dialog says above a file's diff. */
export function changeSummary(change: Change, diff: FileDiff | undefined): string {
  const parts: string[] = [];
  if (change.kind === "renamed" && change.oldPath) parts.push(`Renamed from ${change.oldPath}.`);
  if (change.kind === "conflicted")
    parts.push("Both versions are in the file between conflict markers.");
  else if (diff) parts.push(addedAndRemoved(diff));
  return parts.filter((part) => part !== "").join(" ");
}

/** The sentence that says where a file's present content goes; empty while that isn't known. */
export function keptText(kept: KeptIn | null): string {
  if (kept === "history") return "A copy stays in Orvu's file history.";
  if (kept === "trash") return "What it holds now goes to the Trash.";
  return "";
}

/** `kept` tells where the file's present content goes, or is null while that isn't known. */
export function discardQuestion(
  change: Change,
  kept: KeptIn | null,
): { question: string; action: string } {
  const name = fileName(change.path);
  if (isNewFile(change)) return { question: `Move ${name} to the Trash?`, action: "Move to Trash" };
  const question = `Throw away your changes to ${name}?`;
  // A deleted file comes back, and nothing is there to keep.
  const where = change.kind === "deleted" ? "" : keptText(kept);
  return { question: where ? `${question} ${where}` : question, action: "Discard changes" };
}

/**
 * Whether a commit deleted the file: its diff leaves nothing, or, for a file that isn't text and
 * so has no lines, `absent` tells that the commit no longer holds it.
 */
export function deletedInCommit(diff: FileDiff | undefined, absent: boolean | undefined): boolean {
  if (!diff) return false;
  return diff.binary ? absent === true : isDeletion(diff);
}

/** What the version dialog says above a file's diff in one commit. */
export function versionSummary(
  file: CommitFile,
  diff: FileDiff | undefined,
  deleted: boolean,
  terms: Terms,
): string {
  let text = file.oldPath ? `Renamed from ${file.oldPath}. ` : "";
  if (!diff) return text.trim();
  if (deleted) return `${text}This ${terms.version} deleted the file.`;
  const lines = addedAndRemoved(diff);
  if (lines !== "") text += `${lines} in this ${terms.version}.`;
  return text.trim();
}

/** Where a restore writes: the filtered file's name now, when the commit touched it alone. */
export function restoreTarget(
  files: readonly CommitFile[],
  selected: CommitFile | undefined,
  currentPath: string | null,
): string | null {
  if (currentPath !== null && files.length === 1) return currentPath;
  return selected?.path ?? null;
}

export function fileCounts(file: CommitFile): string {
  return file.added === null ? "Not text" : `+${file.added} −${file.removed ?? 0}`;
}
