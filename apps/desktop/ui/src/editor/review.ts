/** Tracked changes: marking text, settling the marks, and how they look. */
import type { Extension } from "@codemirror/state";
import { EditorView, type Command } from "@codemirror/view";
import { acceptMarks, reviewMarks, writeMark } from "@/latex/review-marks";
import { singleChange } from "@/latex/scan/changes";
import { dispatchWithNeeds } from "./preamble-needs";
import { reviewDecoration } from "./review-decoration";
import { documentText } from "./source/syntax";

const faded = (colour: string, percent: number) =>
  `color-mix(in srgb, var(${colour}) ${percent}%, transparent)`;

const theme = EditorView.baseTheme({
  ".cm-review-added": {
    color: "var(--ok)",
    textDecoration: "underline",
    textDecorationColor: faded("--ok", 55),
    textUnderlineOffset: "3px",
  },
  ".cm-review-deleted": {
    color: "var(--err)",
    textDecoration: "line-through",
    textDecorationColor: faded("--err", 60),
    opacity: "0.8",
  },
  ".cm-review-highlight": { background: "var(--accent-soft)" },
  ".cm-review-comment": {
    display: "inline-block",
    maxWidth: "24em",
    margin: "0 2px",
    padding: "1px var(--space-2)",
    overflow: "hidden",
    borderRadius: "var(--radius-xl)",
    background: "var(--accent-soft)",
    color: "var(--accent)",
    font: "var(--text-xs) / var(--leading-ui) var(--font-ui)",
    textOverflow: "ellipsis",
    whiteSpace: "nowrap",
    verticalAlign: "middle",
  },
  ".cm-review-source": { background: faded("--accent-soft", 60) },
});

export function trackedChanges(): Extension {
  return [reviewDecoration, theme];
}

/** Marks the selection; only a comment can do without one, and gets the cursor for its note. */
export function markSelection(kind: "added" | "deleted" | "comment"): Command {
  return (view) => {
    const { from, to, empty } = view.state.selection.main;
    if (empty && kind !== "comment") return false;
    const insert = writeMark(kind, view.state.sliceDoc(from, to));
    const anchor = from + insert.length - (kind === "comment" ? 1 : 0);
    const edit = {
      changes: { from, to, insert },
      selection: { anchor },
      userEvent: "input.format",
    };
    dispatchWithNeeds(view, edit, { packages: ["changes"] });
    return true;
  };
}

/** Accepts or rejects every tracked change of the file, if it has any. */
export function settleMarks(accept: boolean): Command {
  return (view) => {
    const text = documentText(view.state);
    const changes = singleChange(text, acceptMarks(text, reviewMarks(text), accept));
    if (changes) view.dispatch({ changes, userEvent: "input.replace.all" });
    return changes !== null;
  };
}
