import { count } from "@/kit/format";
import { foldersAbove } from "./rows";

const STATUSES = {
  ignored: { text: "Ignored", letter: "", rank: 0 },
  untracked: { text: "New", letter: "U", rank: 1 },
  added: { text: "Added", letter: "A", rank: 1 },
  renamed: { text: "Renamed", letter: "R", rank: 2 },
  modified: { text: "Edited", letter: "M", rank: 2 },
  deleted: { text: "Deleted", letter: "D", rank: 2 },
  conflicted: { text: "Conflict", letter: "!", rank: 3 },
};

export type FileStatus = keyof typeof STATUSES;

export interface GitMark {
  status: FileStatus;
  text: string;
  /** A letter for a file, the number of changed files for a folder. */
  badge: string;
}

/** The marks of the files that have a status, and of the folders above the changed ones. */
export function gitMarks(statuses: ReadonlyMap<string, FileStatus>): Map<string, GitMark> {
  const marks = new Map<string, GitMark>();
  const folders = new Map<string, { status: FileStatus; files: number }>();
  for (const [path, status] of statuses) {
    marks.set(path, { status, text: STATUSES[status].text, badge: STATUSES[status].letter });
    if (status === "ignored") continue;
    for (const folder of foldersAbove(path)) {
      const summary = folders.get(folder) ?? { status: "ignored", files: 0 };
      if (STATUSES[status].rank > STATUSES[summary.status].rank) {
        summary.status = status === "deleted" ? "modified" : status;
      }
      summary.files++;
      folders.set(folder, summary);
    }
  }
  for (const [folder, { status, files }] of folders) {
    const contents = status === "conflicted" ? "conflicts" : count(files, "changed file");
    marks.set(folder, { status, text: `Contains ${contents}`, badge: String(files) });
  }
  return marks;
}
