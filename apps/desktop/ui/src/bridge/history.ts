import { call } from "./call";

export type SnapshotReason = "save" | "restore" | "external";

/** One stored version of a file. */
export interface Snapshot {
  id: string;
  file: string;
  /** Milliseconds since 1970. */
  time: number;
  size: number;
  reason: SnapshotReason;
  object: string | null;
  /** Only from the recording that found the history damaged: where the old texts were put. */
  setAside?: string;
}

export const historyService = {
  /** Newest first. */
  list: (project: string, path: string) => call<Snapshot[]>("history_list", { project, path }),
  read: (project: string, id: string) => call<string>("history_read", { project, id }),
  snapshot: (project: string, path: string, contents: string, reason: SnapshotReason) =>
    call<Snapshot>("history_snapshot", { project, path, contents, reason }),
};
