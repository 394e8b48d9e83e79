import type { Unlisten } from "@/bridge/events";
import {
  gitService,
  type Change,
  type ConflictSide,
  type FileDiff,
  type GitBranch,
  type GitCommit,
  type GitConflict,
  type GitIdentity,
  type GitProgress,
  type GitStatus,
  type MergeResult,
} from "@/bridge/git";
import { GIT_VOCABULARY, type Vocabulary } from "./terms";

/** What a way of syncing can do; the views show only what it allows. */
export interface Capabilities {
  history: boolean;
  branches: boolean;
  messages: boolean;
  selectiveSave: boolean;
  mergeBase: boolean;
  remote: boolean;
  identity: boolean;
}

export interface SetupOptions {
  /** The project-relative PDF to leave out of version control, or null to keep it. */
  ignorePdf: string | null;
  identity: { name: string; email: string } | null;
}

/** One call of one core command per user action. Every failure rejects with a `GitError`. */
export interface SyncProvider {
  readonly id: string;
  readonly name: string;
  readonly capabilities: Capabilities;
  readonly terms: Vocabulary;
  status(): Promise<GitStatus | null>;
  setup(options: SetupOptions): Promise<void>;
  diff(change: Change): Promise<FileDiff>;
  saveVersion(message: string, paths: readonly string[]): Promise<void>;
  finishMerge(message: string, paths: readonly string[]): Promise<void>;
  discard(change: Change): Promise<void>;
  fetch(): Promise<void>;
  pull(): Promise<MergeResult>;
  push(publish: boolean): Promise<void>;
  cancel(): void;
  onProgress(handler: (progress: GitProgress) => void): Unlisten;
  history(path: string | null, skip: number, limit: number): Promise<GitCommit[]>;
  versionDiff(rev: string, path: string, oldPath: string | null): Promise<FileDiff>;
  readVersion(rev: string, path: string): Promise<string | null>;
  restoreFile(rev: string, path: string, target: string): Promise<void>;
  conflict(path: string): Promise<GitConflict>;
  markResolved(path: string): Promise<void>;
  resolveSide(path: string, side: ConflictSide): Promise<void>;
  abortMerge(): Promise<void>;
  setIdentity(name: string, email: string): Promise<void>;
  connect(url: string): Promise<void>;
  branches(): Promise<GitBranch[]>;
  createBranch(name: string): Promise<void>;
  switchBranch(branch: GitBranch): Promise<void>;
  /** Without it, merging answers "upToDate". */
  merge?(name: string): Promise<MergeResult>;
}

export interface ProviderEntry {
  id: string;
  name: string;
  description: string;
  create(project: string): SyncProvider;
  /** Whether the folder is already kept by this provider. */
  detect(project: string): Promise<boolean>;
}

export const FIRST_COMMIT_MESSAGE = "Start tracking with Git";

export function gitProvider(project: string): SyncProvider {
  const done = async (work: Promise<unknown>) => void (await work);
  return {
    id: "git",
    name: "Git",
    capabilities: {
      history: true,
      branches: true,
      messages: true,
      selectiveSave: true,
      mergeBase: true,
      remote: true,
      identity: true,
    },
    terms: GIT_VOCABULARY,
    status: () => gitService.status(project),
    setup: ({ ignorePdf, identity }) =>
      done(
        gitService.init(
          project,
          ignorePdf,
          identity?.name ?? null,
          identity?.email ?? null,
          FIRST_COMMIT_MESSAGE,
        ),
      ),
    diff: (change) => gitService.diff(project, change),
    saveVersion: (message, paths) => done(gitService.commit(project, message, paths)),
    finishMerge: (message, paths) => done(gitService.commit(project, message, paths)),
    discard: (change) => done(gitService.discard(project, change)),
    fetch: () => done(gitService.fetch(project)),
    pull: () => gitService.pull(project),
    push: (publish) => done(gitService.push(project, publish)),
    cancel() {
      // A cancel that comes too late has nothing left to stop; the operation reports itself.
      gitService.cancel().catch(() => undefined);
    },
    onProgress: (handler) => gitService.onProgress(handler),
    history: (path, skip, limit) => gitService.log(project, path, skip, limit),
    versionDiff: (rev, path, oldPath) => gitService.commitDiff(project, rev, path, oldPath),
    readVersion: (rev, path) => gitService.showText(project, rev, path),
    restoreFile: (rev, path, target) => done(gitService.restoreFile(project, rev, path, target)),
    conflict: (path) => gitService.conflict(project, path),
    markResolved: (path) => done(gitService.markResolved(project, path)),
    resolveSide: (path, side) => done(gitService.resolveSide(project, path, side)),
    abortMerge: () => done(gitService.abortMerge(project)),
    setIdentity: (name, email) => done(gitService.setIdentity(project, name, email)),
    connect: (url) => done(gitService.addRemote(project, url)),
    branches: () => gitService.branches(project),
    createBranch: (name) => done(gitService.createBranch(project, name)),
    switchBranch: ({ name, remote }) => done(gitService.switchBranch(project, name, remote)),
    merge: (name) => gitService.merge(project, name),
  };
}

export const GIT_ENTRY: ProviderEntry = {
  id: "git",
  name: "Git",
  description:
    "Versions with messages, branches, and sharing through GitHub, GitLab or any Git server.",
  create: gitProvider,
  detect: async (project) => (await gitProvider(project).status()) !== null,
};

export const REGISTERED_PROVIDERS: readonly ProviderEntry[] = [GIT_ENTRY];

/** Missing identity is part of the status, so an empty name or email counts as none. */
export function lacksIdentity(identity: GitIdentity): boolean {
  return !identity.name || !identity.email;
}
