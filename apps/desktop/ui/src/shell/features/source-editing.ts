import { toggleComment } from "@codemirror/commands";
import { moveBlock } from "@/editor/blocks/menu/gutter";
import { insertBlock } from "@/editor/slash/slash-menu";
import { sectionAt } from "@/latex/outline/extract-section";
import { resolveInclude } from "@/latex/outline/include-target";
import { includeAt } from "@/latex/outline/inline-file";
import { extractSection, inlineFile } from "@/session/files/section-moves";
import type { Session } from "@/session/session.svelte";
import type { App } from "../app.svelte";

/** What `read` finds on the cursor's line of its file. */
function atCursor<Found>(session: Session, read: (text: string, line: number) => Found | null) {
  const { cursor, buffers } = session;
  return cursor && read(buffers.text(cursor.path) ?? "", cursor.line);
}

export default function sourceEditing({ actions }: App): void {
  actions.addForProject({
    "toggle-comment": { run: ({ editor }) => editor.run(toggleComment) },
    "move-block-up": { run: ({ editor }) => editor.run(moveBlock(-1)) },
    "move-block-down": { run: ({ editor }) => editor.run(moveBlock(1)) },
    // The same listing as the block menu's "Code", on a line of its own at the cursor.
    "code-block": { run: ({ editor }) => editor.run((view) => insertBlock(view, "listing")) },
    "extract-section": {
      run: ({ session, editor }) =>
        session.cursor &&
        extractSection(session, session.cursor, (path, line) => editor.open(path, line)),
      palette: ({ session }) => ({
        detail: atCursor(session, sectionAt)?.heading.label ?? "Section at the cursor",
      }),
    },
    "inline-file": {
      run: ({ session }) => session.cursor && inlineFile(session, session.cursor),
      palette({ session }) {
        const include = atCursor(session, includeAt);
        const path = include && resolveInclude(include.target, session.project.root);
        return { detail: path ?? "File on the cursor line" };
      },
    },
  });
}
