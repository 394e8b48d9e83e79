import { isComposing, isTab } from "@/kit/focus-trap";
import { TABS } from "./listing";
import type { Sheet } from "./sheet.svelte";

const ROWS_MOVED: Partial<Record<string, number>> = {
  ArrowDown: 1,
  ArrowUp: -1,
  PageDown: 10,
  PageUp: -10,
};

function confirm(sheet: Sheet, copyOnly: boolean): void {
  const entry = sheet.selected;
  if (!entry) return;
  if (copyOnly || !sheet.canInsert(entry)) void sheet.copy(entry.code);
  else sheet.insert(entry);
}

/** Acts on a key pressed anywhere in the cheat sheet, unless a control has its own use for it. */
export function handleKey(sheet: Sheet, event: KeyboardEvent): void {
  if (isComposing(event)) return;
  const target = event.target as Element;
  const rows = ROWS_MOVED[event.key];
  const tab = event.ctrlKey && TABS.find((_, index) => event.code === `Digit${index + 1}`);
  const onButton = target.matches("button:not([role=tab])");

  if (rows) sheet.moveSelection(rows);
  else if (tab) sheet.tab = tab;
  else if (event.key === "Enter" && !onButton) confirm(sheet, event.shiftKey);
  else if (isTab(event) && target.matches("input")) sheet.moveTab(event.shiftKey ? -1 : 1);
  else return;
  event.preventDefault();
}

/** The keys that do something for the selected entry, each with its effect. */
export function keyHints(sheet: Sheet): Record<string, string> {
  const entry = sheet.selected;
  const copying: Record<string, string> = entry?.code ? { "↵": "copy" } : {};
  const confirming = entry && sheet.canInsert(entry) ? { "↵": "insert", "⇧↵": "copy" } : copying;
  return { "↑↓": "move", ...confirming, "⇥": "next category" };
}
