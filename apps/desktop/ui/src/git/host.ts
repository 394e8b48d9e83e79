import type { Change, CommitFile, ConflictSide, GitCommit } from "@/bridge/git";

export type KeptIn = "history" | "trash" | "nothing";

/** What the sync views ask of the workspace: the editor, the file history and reloading. */
export interface SyncHost {
  /** Whether the editor can open this file. */
  canOpen(path: string): boolean;
  openFile(path: string): void;
  /**
   * Where what the file holds now goes when Git replaces it: into the file history when it is text
   * that Orvu can read, else to the Trash; nowhere when there is no file.
   */
  keptIn(path: string): Promise<KeptIn>;
  /** Keeps the file's text in its history, then discards the change. Answers whether it did. */
  discard(change: Change): Promise<boolean>;
  /**
   * Puts the file as it was in `commit` into `target`, or as it was just before `commit` deleted
   * it. Answers a text only to say why it couldn't.
   */
  restore(
    commit: GitCommit,
    file: CommitFile,
    target: string,
    deleted: boolean,
  ): Promise<string | void>;
  /** Writes the merged text, keeping the file's current one in its history, and marks it resolved. */
  applyMerge(path: string, text: string, working: string | null): Promise<void>;
  resolveSide(path: string, side: ConflictSide): Promise<void>;
}
