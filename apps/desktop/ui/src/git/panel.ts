import type { Change, ChangeKind, GitBranch, GitCommit, GitError, GitStatus } from "@/bridge/git";
import { count, relativeTime } from "@/kit/format";
import { fileName, parentFolder } from "@/kit/paths";
import type { SyncProvider } from "./provider";
import { files, type Terms } from "./terms";

export const KIND_LABELS: Record<ChangeKind, string> = {
  modified: "Edited",
  added: "New",
  untracked: "New",
  deleted: "Deleted",
  renamed: "Renamed",
  conflicted: "Conflict",
};

/** Conflicted files first, then by path. */
export function sortedChanges(changes: readonly Change[]): Change[] {
  return [...changes].sort(
    (a, b) =>
      Number(b.kind === "conflicted") - Number(a.kind === "conflicted") ||
      a.path.localeCompare(b.path),
  );
}

/** The name and the folder above it, for a row of a list. */
export function nameAndFolder(path: string): { name: string; folder: string } {
  return { name: fileName(path), folder: parentFolder(path) };
}

export function isNewFile(change: Change): boolean {
  return change.kind === "untracked" || change.kind === "added";
}

/** For a main file "x.tex", "x.pdf". */
export function rootPdf(root: string | null): string | null {
  return root?.endsWith(".tex") ? `${root.slice(0, -".tex".length)}.pdf` : null;
}

export function isDetached(status: GitStatus | null): boolean {
  return status !== null && status.branch.head === null && status.branch.oid !== null;
}

export function hasNoCommit(status: GitStatus | null): boolean {
  return status !== null && status.branch.oid === null;
}

export function identityValid(name: string, email: string): boolean {
  return name.trim() !== "" && email.includes("@");
}

export type SummaryLength = "none" | "ok" | "long" | "tooLong";

/** By the first line that holds anything, in characters. */
export function summaryLength(message: string): { length: SummaryLength; characters: number } {
  const summary = message.trimStart().split("\n")[0].trim();
  const characters = [...summary].length;
  if (characters === 0) return { length: "none", characters };
  if (characters <= 50) return { length: "ok", characters };
  return { length: characters <= 72 ? "long" : "tooLong", characters };
}

export function summaryHint(message: string): { text: string; warning: boolean } {
  const { length, characters } = summaryLength(message);
  if (length === "none") {
    return {
      text: "The first line is the summary. Add details below it if you like.",
      warning: false,
    };
  }
  if (length === "ok") return { text: `Summary ${characters} of 50 characters.`, warning: false };
  return {
    text: `The summary is ${characters} characters. Shorter summaries are easier to scan later.`,
    warning: length === "tooLong",
  };
}

export interface CommitReadiness {
  busy: boolean;
  message: string;
  included: number;
  merging: boolean;
  needsIdentity: boolean;
}

export function canCommit(provider: SyncProvider, state: CommitReadiness): boolean {
  const { capabilities } = provider;
  if (state.busy) return false;
  if (capabilities.messages && state.message.trim() === "") return false;
  if (state.included === 0 && !state.merging) return false;
  return !(capabilities.identity && state.needsIdentity);
}

export function commitLabel(terms: Terms, included: number): string {
  return included === 0 ? terms.save : `${terms.save} ${files(included)}`;
}

/**
 * "Up to date" or "2 commits to push, 3 to pull", and when the server was last asked. Before this
 * window has asked it, Orvu claims nothing of the server but what its own commits are.
 */
export function remoteState(
  status: GitStatus,
  terms: Terms,
  lastFetch: number | null,
  now: number,
): string {
  const { ahead, behind } = status.branch;
  const parts: string[] = [];
  if (ahead > 0) parts.push(`${count(ahead, terms.version, terms.versions)} to push`);
  if (behind > 0) parts.push(`${behind} to pull`);
  if (lastFetch === null) {
    return parts.length === 0 ? "The server hasn't been checked yet" : parts.join(", ");
  }
  const state = parts.length === 0 ? "Up to date" : parts.join(", ");
  return `${state}, checked ${relativeTime(lastFetch, now).toLowerCase()}`;
}

/**
 * Why the last quiet fetch didn't get through. One that Orvu ran with care, before the user has
 * pulled or pushed in the repository, says only that the server wasn't checked.
 */
export function fetchFailure(error: GitError): string {
  return error.kind === "unchecked" ? error.message : `Couldn't check the server. ${error.message}`;
}

export interface SyncButton {
  label: string;
  disabled: boolean;
  /** Emphasised: there is something to send or get, and the button can do it now. */
  primary: boolean;
}

/** The pull and push buttons. One that can't be pressed is never emphasised. */
export function syncButtons(
  status: GitStatus,
  terms: Terms,
  working: boolean,
  merging: boolean,
): { pull: SyncButton; push: SyncButton } {
  const { ahead, behind } = status.branch;
  const pullDisabled = working || merging;
  const pushDisabled = working || merging || ahead === 0;
  return {
    pull: {
      label: behind > 0 ? `${terms.pull} ${behind}` : terms.pull,
      disabled: pullDisabled,
      primary: behind > 0 && !pullDisabled,
    },
    push: {
      label: ahead > 0 ? `${terms.push} ${ahead}` : terms.push,
      disabled: pushDisabled,
      primary: ahead > 0 && !pushDisabled,
    },
  };
}

/** The server that a publish sends the branch to. */
export function publishRemote(status: GitStatus): string {
  return status.remotes.includes("origin") ? "origin" : (status.remotes[0] ?? "origin");
}

export interface MergeFile {
  path: string;
  resolved: boolean;
}

/** The files of a merge under way: those still in conflict, then those already resolved. */
export function mergeFiles(status: GitStatus): MergeFile[] {
  const conflicted = status.changes
    .filter((change) => change.kind === "conflicted")
    .map(({ path }) => path);
  const resolved = status.resolved.filter((path) => !conflicted.includes(path));
  return [
    ...conflicted.map((path) => ({ path, resolved: false })),
    ...resolved.map((path) => ({ path, resolved: true })),
  ];
}

/** A number of open conflicts, "choice" for a file that can't be combined by lines. */
export type ConflictCount = number | "choice" | undefined;

export function conflictState(known: ConflictCount): string {
  if (known === undefined) return "Conflicts";
  if (known === "choice") return "Needs a choice";
  return known === 0 ? "Ready to combine" : count(known, "conflict");
}

/** "Ada, 2 hours ago, 3 files", or "merge" for a commit with more than one parent. */
export function commitMeta(commit: GitCommit, now: number): string {
  const changed = commit.files.length;
  const merge = commit.parents.length > 1;
  const filePart = merge ? (changed > 0 ? `merge, ${files(changed)}` : "merge") : files(changed);
  return `${commit.author}, ${relativeTime(commit.time, now)}, ${filePart}`;
}

export function branchMeta(branch: GitBranch, now: number): string {
  const parts = [branch.summary || "No commits"];
  if (branch.time > 0) parts.push(relativeTime(branch.time, now));
  if (branch.gone) parts.push("removed from the server");
  else {
    if (branch.ahead > 0) parts.push(`${branch.ahead} to push`);
    if (branch.behind > 0) parts.push(`${branch.behind} to pull`);
  }
  return parts.join(", ");
}

export const HISTORY_PAGE = 40;

/** What the history list says when it holds no commit. */
export function emptyHistory(terms: Terms, filter: string | null, noCommit: boolean): string {
  if (noCommit) return `No ${terms.versions} yet. Your first ${terms.version} shows up here.`;
  return filter === null
    ? `No ${terms.versions} yet.`
    : `No ${terms.versions} changed this file yet.`;
}

/** "Another program started a rebase in this project...", for what Orvu doesn't lead through. */
export function operationBanner(status: GitStatus): string | null {
  if (status.operation === null || status.operation === "merging") return null;
  const what = status.operation === "rebasing" ? "a rebase" : "an operation";
  return `Another program started ${what} in this project. Finish or stop it in a terminal, then come back.`;
}

/** The chord shown on buttons that Ctrl+Enter presses. */
export const SUBMIT_KEYS = "Ctrl+↵";
