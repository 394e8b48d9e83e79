import type { GitCommit, GitStatus } from "@/bridge/git";
import { expect, test } from "vitest";
import type { StableChunk } from "./line-merge";
import {
  canCommit,
  commitLabel,
  commitMeta,
  conflictState,
  emptyHistory,
  fetchFailure,
  mergeFiles,
  operationBanner,
  remoteState,
  rootPdf,
  sortedChanges,
  summaryHint,
  syncButtons,
} from "./panel";
import { gitProvider } from "./provider";
import {
  choiceHeading,
  contextParts,
  hasConflictMarkers,
  nextOpen,
  resolverSubtitle,
} from "./resolver";
import { deletedInCommit, discardQuestion } from "./dialog-texts";
import { mergeThree } from "./line-merge";
import { GIT_VOCABULARY, termsOf } from "./terms";

const terms = termsOf(GIT_VOCABULARY);
const git = gitProvider("/p");
const NOW = Date.UTC(2026, 5, 1, 12);

function status(overrides: Partial<GitStatus> = {}): GitStatus {
  return {
    root: "/p",
    prefix: "",
    branch: { head: "main", oid: "abc", upstream: "origin/main", ahead: 0, behind: 0 },
    changes: [],
    operation: null,
    mergingBranch: null,
    mergeMessage: null,
    resolved: [],
    remotes: ["origin"],
    identity: { name: "Ada", email: "ada@example.org" },
    ...overrides,
  };
}

test.each([
  ["", "The first line is the summary. Add details below it if you like.", false],
  ["  \n  Fix the proof\nMore", "Summary 13 of 50 characters.", false],
  ["ü".repeat(50), "Summary 50 of 50 characters.", false],
  [
    "x".repeat(51),
    "The summary is 51 characters. Shorter summaries are easier to scan later.",
    false,
  ],
  [
    "x".repeat(73),
    "The summary is 73 characters. Shorter summaries are easier to scan later.",
    true,
  ],
])("a message %j gives the hint %j", (message, text, warning) => {
  expect(summaryHint(message)).toEqual({ text, warning });
});

test.each([
  [{ busy: false, message: "Fix", included: 1, merging: false, needsIdentity: false }, true],
  [{ busy: true, message: "Fix", included: 1, merging: false, needsIdentity: false }, false],
  [{ busy: false, message: "  ", included: 1, merging: false, needsIdentity: false }, false],
  [{ busy: false, message: "Fix", included: 0, merging: false, needsIdentity: false }, false],
  [{ busy: false, message: "Fix", included: 0, merging: true, needsIdentity: false }, true],
  [{ busy: false, message: "Fix", included: 1, merging: false, needsIdentity: true }, false],
])("committing with %j is allowed: %s", (readiness, allowed) => {
  expect(canCommit(git, readiness)).toBe(allowed);
});

test("the commit button and the remote line count what they name", () => {
  expect([commitLabel(terms, 0), commitLabel(terms, 1), commitLabel(terms, 2)]).toEqual([
    "Commit",
    "Commit 1 file",
    "Commit 2 files",
  ]);
  const behind = status({ branch: { head: "main", oid: "a", upstream: "o", ahead: 0, behind: 3 } });
  expect(remoteState(behind, terms, null, NOW)).toBe("3 to pull");
  const both = status({ branch: { head: "main", oid: "a", upstream: "o", ahead: 1, behind: 2 } });
  expect(remoteState(both, terms, NOW - 5 * 60_000, NOW)).toBe(
    "1 commit to push, 2 to pull, checked 5 min ago",
  );
  expect(remoteState(status(), terms, NOW, NOW)).toBe("Up to date, checked just now");
  expect(remoteState(status(), terms, null, NOW)).toBe("The server hasn't been checked yet");
});

test("a fetch that Orvu ran with care says only that the server wasn't checked", () => {
  const unchecked = { kind: "unchecked", message: "The server wasn't checked.", files: [] };
  expect(fetchFailure(unchecked)).toBe("The server wasn't checked.");
  const offline = { kind: "offline", message: "Orvu couldn't reach GitHub.", files: [] };
  expect(fetchFailure(offline)).toBe("Couldn't check the server. Orvu couldn't reach GitHub.");
});

test("conflicted files come first, and a merge lists the resolved ones after the open ones", () => {
  const merging = status({
    changes: [
      { path: "b.tex", oldPath: null, kind: "modified" },
      { path: "z.tex", oldPath: null, kind: "conflicted" },
      { path: "a.tex", oldPath: null, kind: "untracked" },
    ],
    resolved: ["b.tex", "z.tex"],
  });
  expect(sortedChanges(merging.changes).map(({ path }) => path)).toEqual([
    "z.tex",
    "a.tex",
    "b.tex",
  ]);
  expect(mergeFiles(merging)).toEqual([
    { path: "z.tex", resolved: false },
    { path: "b.tex", resolved: true },
  ]);
  expect([undefined, "choice", 0, 1, 2].map((known) => conflictState(known as never))).toEqual([
    "Conflicts",
    "Needs a choice",
    "Ready to combine",
    "1 conflict",
    "2 conflicts",
  ]);
});

test("the history names merges, empty histories and what another program started", () => {
  const commit = (parents: string[], files: number): GitCommit => ({
    id: "1",
    short: "1",
    author: "Ada",
    email: "",
    time: NOW - 2 * 3_600_000,
    parents,
    summary: "",
    files: Array.from({ length: files }, (_, at) => ({
      path: `${at}.tex`,
      oldPath: null,
      added: 1,
      removed: 0,
    })),
  });
  expect(commitMeta(commit(["a"], 3), NOW)).toBe("Ada, 2 hours ago, 3 files");
  expect(commitMeta(commit(["a", "b"], 1), NOW)).toBe("Ada, 2 hours ago, merge, 1 file");
  expect(commitMeta(commit(["a", "b"], 0), NOW)).toBe("Ada, 2 hours ago, merge");
  expect(emptyHistory(terms, null, true)).toBe("No commits yet. Your first commit shows up here.");
  expect(emptyHistory(terms, "a.tex", false)).toBe("No commits changed this file yet.");
  expect(operationBanner(status({ operation: "rebasing" }))).toBe(
    "Another program started a rebase in this project. Finish or stop it in a terminal, then come back.",
  );
  expect(operationBanner(status({ operation: "merging" }))).toBeNull();
  expect([rootPdf("thesis.tex"), rootPdf("notes.md"), rootPdf(null)]).toEqual([
    "thesis.pdf",
    null,
    null,
  ]);
});

test.each([
  [true, true, 10, [{ kind: "gap", count: 10 }]],
  [
    true,
    false,
    5,
    [
      { kind: "gap", count: 2 },
      { kind: "lines", lines: ["2", "3", "4"] },
    ],
  ],
  [false, true, 2, [{ kind: "lines", lines: ["0", "1"] }]],
  [false, false, 6, [{ kind: "lines", lines: ["0", "1", "2", "3", "4", "5"] }]],
  [
    false,
    false,
    8,
    [
      { kind: "lines", lines: ["0", "1", "2"] },
      { kind: "gap", count: 2 },
      { kind: "lines", lines: ["5", "6", "7"] },
    ],
  ],
])("a stable chunk first %s, last %s of %i lines shows %j", (first, last, lines, parts) => {
  const chunk: StableChunk = {
    kind: "stable",
    lines: Array.from({ length: lines }, (_, at) => `${at}`),
  };
  expect(contextParts(chunk, first, last)).toEqual(parts);
});

test("the resolver tells what was combined and which conflict comes next", () => {
  const merge = mergeThree("a\nb\nc\nd\ne\n", "a\nB\nc\nd\ne\n", "a\nb\nc\nD\ne\n");
  expect(resolverSubtitle(merge, 0)).toBe(
    "The two versions don't overlap anymore. Orvu combined them.",
  );
  const open = mergeThree("a\nb\nc\nd\ne\nf\n", "a\nX\nc\nd\ne\nF\n", "a\nY\nc\nD\ne\nf\n");
  expect([open.conflicts, open.autoMerged]).toEqual([1, 2]);
  expect(resolverSubtitle(open, 0)).toBe(
    "0 of 1 resolved, 2 other changes were combined automatically.",
  );
  expect(resolverSubtitle(null, 0)).toBe("Choose which version of this file to keep.");
  expect(nextOpen(3, 0, (id) => id !== 1)).toBe(2);
  expect(nextOpen(3, 2, (id) => id === 0)).toBe(0);
  expect(nextOpen(3, 1, () => false)).toBe(1);
});

test.each([
  ["<<<<<<< HEAD\nours\n=======\ntheirs\n>>>>>>> x\n", true],
  ["<<<<<<<\nours\n>>>>>>>\n", true],
  ["a <<<<<<< HEAD\n>>>>>>> x\n", false],
  [">>>>>>> x\n<<<<<<< HEAD\n", false],
  ["<<<<<<<< HEAD\n>>>>>>> x\n", false],
])("conflict markers in %j: %s", (text, marked) => {
  expect(hasConflictMarkers(text)).toBe(marked);
});

test.each([
  ["binary", "x", "y", "Both sides changed this file, and it isn't text"],
  ["binary", null, null, "Both sides changed this file, and it isn't text"],
  ["deletedByUs", null, "y", "You deleted this file, but review changed it"],
  ["deletedByUs", null, null, "Both sides removed or renamed this file"],
  ["deletedByThem", "x", null, "review deleted this file, but you changed it"],
] as const)("a %s conflict with ours %j and theirs %j is headed %j", (kind, ours, theirs, text) => {
  const conflict = { path: "a.png", kind, base: null, ours, theirs, working: null, incoming: null };
  expect(choiceHeading(conflict, "review")).toBe(text);
});

test("a commit deleted a text file when its diff leaves nothing, and one that isn't text when it's gone", () => {
  const diff = { path: "a", oldPath: null, binary: false, truncated: false, hunks: [] };
  const hunk = { oldStart: 1, oldLines: 2, newStart: 0, newLines: 0, lines: [] };
  expect([
    deletedInCommit(undefined, true),
    deletedInCommit({ ...diff, hunks: [hunk] }, undefined),
    deletedInCommit({ ...diff, hunks: [{ ...hunk, newStart: 1, newLines: 1 }] }, true),
    deletedInCommit({ ...diff, binary: true }, undefined),
    deletedInCommit({ ...diff, binary: true }, false),
    deletedInCommit({ ...diff, binary: true }, true),
  ]).toEqual([false, true, false, false, false, true]);
});

test("a discard's question says where the file's present content goes", () => {
  const edited = { path: "ch/latin.tex", oldPath: null, kind: "modified" } as const;
  expect(discardQuestion(edited, "history").question).toBe(
    "Throw away your changes to latin.tex? A copy stays in Orvu's file history.",
  );
  expect(discardQuestion(edited, "trash").question).toBe(
    "Throw away your changes to latin.tex? What it holds now goes to the Trash.",
  );
  expect(discardQuestion(edited, null).question).toBe("Throw away your changes to latin.tex?");
  const deleted = { ...edited, kind: "deleted" } as const;
  expect(discardQuestion(deleted, "nothing").question).toBe(
    "Throw away your changes to latin.tex?",
  );
  const added = { ...edited, kind: "untracked" } as const;
  expect(discardQuestion(added, "history")).toEqual({
    question: "Move latin.tex to the Trash?",
    action: "Move to Trash",
  });
});

test("a pull or push button that can't be pressed is never emphasised", () => {
  const both = status({ branch: { head: "main", oid: "a", upstream: "o", ahead: 1, behind: 2 } });
  const free = syncButtons(both, terms, false, false);
  expect(free.pull).toEqual({ label: "Pull 2", disabled: false, primary: true });
  expect(free.push).toEqual({ label: "Push 1", disabled: false, primary: true });
  for (const [working, merging] of [
    [false, true],
    [true, false],
  ]) {
    const held = syncButtons(both, terms, working, merging);
    expect(held.pull).toEqual({ label: "Pull 2", disabled: true, primary: false });
    expect(held.push).toEqual({ label: "Push 1", disabled: true, primary: false });
  }
  const even = syncButtons(status(), terms, false, false);
  expect(even.push).toEqual({ label: "Push", disabled: true, primary: false });
});
