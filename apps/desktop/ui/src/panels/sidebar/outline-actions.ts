import type { RunnableEntry } from "@/kit/menu/entries";
import type { OutlineEntry } from "@/latex/outline/outline";
import { nameOf } from "@/latex/scan/paths";
import { extractSection, inlineFile } from "@/session/files/section-moves";
import type { Session } from "@/session/session.svelte";
import type { SidebarActions } from "./actions";

/** The context menu of a heading. */
export function headingActions(
  session: Session,
  entry: OutlineEntry,
  open: SidebarActions["openPlace"],
): RunnableEntry[] {
  const actions: RunnableEntry[] = [
    { id: "go", label: "Go to heading", run: () => open(entry.path, entry.line) },
    { id: "move", label: "Move to its own file", run: () => extractSection(session, entry, open) },
  ];
  const include = entry.trail.at(-2);
  if (!include) return actions;
  const label = `Inline ${nameOf(entry.path)}`;
  return [...actions, { id: "inline", label, run: () => inlineFile(session, include) }];
}
