import { call } from "./call";
import { listen, type Unlisten } from "./events";
import { gitFailure, type GitFailure } from "./failure";

export type ChangeKind = "modified" | "added" | "deleted" | "renamed" | "untracked" | "conflicted";

/** One changed file of the project, with a project-relative path. */
export interface Change {
  path: string;
  /** The path before a rename. */
  oldPath: string | null;
  kind: ChangeKind;
}

export interface BranchStatus {
  /** Null when an older commit is checked out. */
  head: string | null;
  /** Null before the first commit. */
  oid: string | null;
  /** Null when the branch is not on a server. */
  upstream: string | null;
  ahead: number;
  behind: number;
}

export interface GitIdentity {
  name: string | null;
  email: string | null;
}

export interface GitStatus {
  root: string;
  prefix: string;
  branch: BranchStatus;
  changes: Change[];
  operation: "merging" | "rebasing" | "other" | null;
  mergingBranch: string | null;
  mergeMessage: string | null;
  resolved: string[];
  remotes: string[];
  identity: GitIdentity;
}

export interface GitBranch {
  name: string;
  current: boolean;
  /** Set for a branch that is only on a server. */
  remote: string | null;
  upstream: string | null;
  ahead: number;
  behind: number;
  /** The upstream was removed from the server. */
  gone: boolean;
  time: number;
  summary: string;
}

export interface CommitFile {
  path: string;
  oldPath: string | null;
  /** Null for a file that isn't text. */
  added: number | null;
  removed: number | null;
}

export interface GitCommit {
  id: string;
  short: string;
  author: string;
  email: string;
  time: number;
  parents: string[];
  summary: string;
  files: CommitFile[];
}

export interface DiffLine {
  kind: "added" | "context" | "removed";
  text: string;
  old: number | null;
  new: number | null;
}

export interface DiffHunk {
  oldStart: number;
  oldLines: number;
  newStart: number;
  newLines: number;
  lines: DiffLine[];
}

export interface FileDiff {
  path: string;
  oldPath: string | null;
  binary: boolean;
  truncated: boolean;
  hunks: DiffHunk[];
}

export interface MergeResult {
  kind: "merged" | "upToDate" | "conflicts";
  files?: string[];
}

export interface IncomingCommit {
  author: string;
  time: number;
  summary: string;
  short: string;
}

export interface GitConflict {
  path: string;
  kind: "text" | "bothAdded" | "deletedByUs" | "deletedByThem" | "binary";
  base: string | null;
  /** Null when that side deleted the file. */
  ours: string | null;
  theirs: string | null;
  working: string | null;
  incoming: IncomingCommit | null;
}

export type ConflictSide = "ours" | "theirs" | "delete";

export interface GitProgress {
  operation: "pull" | "fetch" | "push";
  phase: string;
  percent: number | null;
}

/** How a Git command failed; `kind` tells what to offer, and "cancelled" is no error. */
export type GitError = GitFailure;

/** Runs a Git command; a failure rejects with a `GitError`. */
async function git<Answer = null>(name: string, args: object): Promise<Answer> {
  try {
    return await call<Answer>(name, args);
  } catch (failure) {
    throw gitFailure(failure);
  }
}

/** The core's Git commands. `project` is the project folder; paths are relative to it. */
export const gitService = {
  /** Null outside a repository. */
  status: (project: string) => git<GitStatus | null>("git_status", { project }),
  branches: (project: string) => git<GitBranch[]>("git_branches", { project }),
  /** Newest first; of one file, following renames, when `path` is given. */
  log: (project: string, path: string | null, skip: number, limit: number) =>
    git<GitCommit[]>("git_log", { project, path, skip, limit }),
  /** Null when the file there isn't text. */
  showText: (project: string, rev: string, path: string) =>
    git<string | null>("git_show_text", { project, rev, path }),
  commitDiff: (project: string, rev: string, path: string, oldPath: string | null) =>
    git<FileDiff>("git_commit_diff", { project, rev, path, oldPath }),
  diff: (project: string, change: Change) => git<FileDiff>("git_diff", { project, change }),
  discard: (project: string, change: Change) => git("git_discard", { project, change }),
  /** Answers the new commit's id. */
  commit: (project: string, message: string, paths: readonly string[]) =>
    git<string>("git_commit", { project, message, paths }),
  setIdentity: (project: string, name: string, email: string) =>
    git("git_set_identity", { project, name, email }),
  init: (
    project: string,
    ignorePdf: string | null,
    name: string | null,
    email: string | null,
    message: string,
  ) => git("git_init", { project, ignorePdf, name, email, message }),
  restoreFile: (project: string, rev: string, path: string, target: string) =>
    git("git_restore_file", { project, rev, path, target }),
  push: (project: string, publish: boolean) => git("git_push", { project, publish }),
  pull: (project: string) => git<MergeResult>("git_pull", { project }),
  /** Answers whether anything new came. */
  fetch: (project: string) => git<boolean>("git_fetch", { project }),
  merge: (project: string, name: string) => git<MergeResult>("git_merge", { project, name }),
  addRemote: (project: string, url: string) => git("git_add_remote", { project, url }),
  abortMerge: (project: string) => git("git_abort_merge", { project }),
  resolveSide: (project: string, path: string, side: ConflictSide) =>
    git("git_resolve_side", { project, path, side }),
  markResolved: (project: string, path: string) => git("git_mark_resolved", { project, path }),
  conflict: (project: string, path: string) => git<GitConflict>("git_conflict", { project, path }),
  /** `remote` is set for a branch that is only on that server. */
  switchBranch: (project: string, name: string, remote: string | null) =>
    git("git_switch", { project, name, remote }),
  createBranch: (project: string, name: string) => git("git_create_branch", { project, name }),
  /** Stops the running pull, push or fetch. */
  cancel: () => call("git_cancel"),
  onProgress: (handler: (progress: GitProgress) => void): Unlisten =>
    listen<GitProgress>("git://progress", handler),
};
