import type { IconNode } from "lucide";

export interface MenuEntry {
  id: string;
  label: string;
  /** A second, quieter line. */
  description?: string;
  icon?: IconNode;
  /** The chord as it is shown: "Ctrl+S". */
  keys?: string | null;
  /** Present on check and radio entries. */
  checked?: boolean;
  radio?: boolean;
  disabled?: boolean;
  danger?: boolean;
  /** Draws a separator above the entry, unless it is the first. */
  separated?: boolean;
  /** Makes the entry a submenu. */
  children?: readonly MenuEntry[];
}

export function roleOf(entry: MenuEntry) {
  if (entry.checked === undefined) return "menuitem";
  return entry.radio ? "menuitemradio" : "menuitemcheckbox";
}

/** An entry that knows what choosing it does. */
export interface RunnableEntry extends MenuEntry {
  run(): unknown;
}

export function runEntry(entries: readonly RunnableEntry[], id: string): void {
  entries.find((entry) => entry.id === id)?.run();
}
