import { markSelection, settleMarks } from "@/editor/review";
import { tell } from "@/kit/questions.svelte";
import type { App } from "../app.svelte";
import type { Workspace } from "../workspace/workspace.svelte";

function marking(kind: "added" | "deleted" | "comment") {
  return ({ editor }: Workspace) =>
    editor.run(markSelection(kind)) ||
    tell("Nothing selected", "Select the text you want to mark first.", "info");
}

function settling(accept: boolean, title: string) {
  return ({ editor }: Workspace) =>
    editor.run(settleMarks(accept)) || tell(title, "This file has no tracked changes.", "info");
}

export default function review({ actions }: App): void {
  actions.addForProject({
    "review-added": { run: marking("added") },
    "review-deleted": { run: marking("deleted") },
    "review-comment": { run: marking("comment") },
    "review-accept": { run: settling(true, "Accept all changes") },
    "review-reject": { run: settling(false, "Reject all changes") },
  });
}
