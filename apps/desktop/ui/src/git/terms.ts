import { count } from "@/kit/format";

/** The words the views use for versions, saving, pulling and pushing. */
export interface Vocabulary {
  save: string;
  saveVerb: string;
  saving: string;
  pulling: string;
  pushing: string;
  saveHint: string;
  version: string;
  versions: string;
  pull: string;
  push: string;
  syncHint: string;
  publish: string;
  branch: string;
  startTitle: string;
  startBody: string;
  start: string;
  startHint: string;
}

/** Serves before a way of syncing is chosen. */
export const GENERIC_VOCABULARY: Vocabulary = {
  save: "Save a version",
  saveVerb: "Saved",
  saving: "Saving...",
  pulling: "Getting changes...",
  pushing: "Sending changes...",
  saveHint: "A version keeps the checked files as they are now, so you can go back to them later.",
  version: "version",
  versions: "versions",
  pull: "Get changes",
  push: "Send changes",
  syncHint: "Get changes brings in your co-authors' work. Send changes shares yours.",
  publish: "Share",
  branch: "branch",
  startTitle: "This project isn't synced yet",
  startBody: "Choose how Orvu keeps versions of this project and shares it with co-authors.",
  start: "Set up",
  startHint: "",
};

export const GIT_VOCABULARY: Vocabulary = {
  save: "Commit",
  saveVerb: "Committed",
  saving: "Committing...",
  pulling: "Pulling...",
  pushing: "Pushing...",
  saveHint:
    "A commit saves the checked files as a version you can go back to. It stays on this computer until you push.",
  version: "commit",
  versions: "commits",
  pull: "Pull",
  push: "Push",
  syncHint: "Pull gets your co-authors' commits from the server. Push sends yours.",
  publish: "Publish branch",
  branch: "branch",
  startTitle: "Track this project with Git",
  startBody:
    "Git keeps every version you commit, so you can compare versions and go back. It also lets you share the project with co-authors through a server such as GitHub.",
  start: "Start tracking",
  startHint:
    "Orvu adds a .gitignore that leaves out build files and Orvu's own folder, then commits everything else as the first version.",
};

/** A vocabulary with the sentences that are made from it. */
export interface Terms extends Vocabulary {
  saved(files: number): string;
  started: string;
  upToDate: string;
  pulled: string;
  pushed: string;
  published: string;
  /** Said after a cancel: what the operation had done, and no more than that. */
  cancelled(operation: string): string;
  mergeFinished: string;
  mergeAborted: string;
  conflicts(files: number): string;
  branchCreated(name: string): string;
  switched(name: string): string;
}

export function files(n: number): string {
  return count(n, "file");
}

export function termsOf(words: Vocabulary): Terms {
  return {
    ...words,
    saved: (n) => `${words.saveVerb} ${files(n)}.`,
    started: `Orvu now keeps versions of this project. Your files are saved as the first ${words.version}.`,
    upToDate: "Already up to date. There's nothing new on the server.",
    pulled: "Got the latest changes from the server.",
    pushed: `Your ${words.versions} are on the server.`,
    published: `The ${words.branch} is now on the server.`,
    cancelled: (operation) =>
      operation === "pull"
        ? `${words.pull} cancelled. Nothing was changed here.`
        : operation === "push" || operation === "publish"
          ? `${words.push} cancelled. Nothing was changed on the server.`
          : operation === "fetch"
            ? "Cancelled. The server wasn't checked."
            : "Cancelled.",
    mergeFinished: "Merge finished.",
    mergeAborted: "The merge was stopped. Your files are back to how they were before.",
    conflicts: (n) =>
      `Someone else changed the same lines as you in ${files(n)}. Choose what to keep in each one, then finish the merge.`,
    branchCreated: (name) => `You're now on the new ${words.branch} ${name}.`,
    switched: (name) => `Switched to ${name}. The editor shows the files of this ${words.branch}.`,
  };
}

/** "Commit" from "commit". */
export function capitalised(word: string): string {
  return word.charAt(0).toUpperCase() + word.slice(1);
}
