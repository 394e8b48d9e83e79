/** The menus of a grid's row and column grips: their entries, their place and their keys. */
import { classNames, element, withAttributes } from "@/kit/element";
import type { Alignment } from "@/latex/tables/columns";
import { moveColumn, moveRow } from "@/latex/tables/operations";
import { headerRule, ruleStyle, type RuleStyle, type Table } from "@/latex/tables/table";
import { ACTION_LABELS, type TableAction } from "./keymap";

export type Track = "row" | "column";

const ALIGNMENT_ENTRIES: [Alignment, string][] = [
  ["left", "Align left"],
  ["center", "Center"],
  ["right", "Align right"],
  ["paragraph", "Paragraph with a fixed width"],
  ["fill", "Fill the remaining width"],
  ["number", "Align numbers on the decimal point"],
];

/** `table` with row or column `from` moved to `to`, or null where merged cells are in the way. */
export function moveTrack(table: Table, kind: Track, from: number, to: number): Table | null {
  return kind === "row" ? moveRow(table, from, to) : moveColumn(table, from, to);
}

/** What the entries of a menu do, in the grid that opened it. */
export interface MenuActions {
  /** Runs a table action on the menu's row or column. */
  act(action: TableAction): void;
  /** Switches the header rule, or sets the rule style. */
  setRules(change: "header" | RuleStyle): void;
  /** Sets the column's alignment; `width` is what the width field holds. */
  align(alignment: Alignment, width: string): void;
  /** Closes the menu and gives the grid the focus back. */
  close(): void;
}

interface EntryOptions {
  disabled?: boolean;
  danger?: boolean;
  keys?: TableAction;
  checked?: boolean;
  role?: string;
}

function entry(label: string, run: () => void, options: EntryOptions = {}): HTMLButtonElement {
  const made = withAttributes(
    element(
      "button",
      classNames("cm-table-menu-entry", { "cm-table-menu-danger": !!options.danger }),
      element("span", "", label),
    ),
    { type: "button", role: options.role ?? "menuitem" },
  );
  if (options.checked !== undefined) made.setAttribute("aria-checked", String(options.checked));
  if (options.keys) made.append(element("span", "cm-table-menu-keys", ACTION_LABELS[options.keys]));
  made.disabled = options.disabled ?? false;
  made.tabIndex = -1;
  made.addEventListener("click", run);
  return made;
}

const separator = () => element("div", "cm-table-menu-separator");

/** The menu of row or column `index`, not yet placed. */
export function trackMenu(
  table: Table,
  kind: Track,
  index: number,
  actions: MenuActions,
): HTMLElement {
  const rows = table.rows.length;
  const columns = table.spec.columns.length;
  const menu = withAttributes(element("div", "cm-table-menu"), {
    role: "menu",
    "aria-label": kind === "row" ? `Row ${index + 1}` : `Column ${index + 1}`,
  });
  /** An entry that runs a table action and shows its keys. */
  const command = (
    label: string,
    action: TableAction,
    options: { disabled?: boolean; danger?: boolean } = {},
  ) => entry(label, () => actions.act(action), { keys: action, ...options });
  const count = kind === "row" ? rows : columns;
  const move = (label: string, action: TableAction, to: number) =>
    command(label, action, {
      disabled: to < 0 || to >= count || !moveTrack(table, kind, index, to),
    });
  if (kind === "row") {
    const style = ruleStyle(table);
    menu.append(
      command("Insert row above", "insert-row-above"),
      command("Insert row below", "insert-row-below"),
      separator(),
      move("Move row up", "move-row-up", index - 1),
      move("Move row down", "move-row-down", index + 1),
      separator(),
      entry("Rule under the first row", () => actions.setRules("header"), {
        role: "menuitemcheckbox",
        checked: headerRule(table),
        disabled: rows < 2,
      }),
      entry("Booktabs rules", () => actions.setRules("booktabs"), {
        role: "menuitemradio",
        checked: style === "booktabs",
      }),
      entry("Plain lines", () => actions.setRules("lines"), {
        role: "menuitemradio",
        checked: style === "lines",
      }),
      separator(),
      command("Delete row", "delete-row", { disabled: rows === 1, danger: true }),
    );
  } else {
    menu.append(...columnEntries(table, index, actions));
    menu.append(
      separator(),
      command("Insert column left", "insert-column-left"),
      command("Insert column right", "insert-column-right"),
      separator(),
      move("Move column left", "move-column-left", index - 1),
      move("Move column right", "move-column-right", index + 1),
      separator(),
      command("Delete column", "delete-column", { disabled: columns === 1, danger: true }),
    );
  }
  menu.addEventListener("keydown", (event) => menuKey(event, menu, actions.close));
  return menu;
}

/** The alignments of column `index`, and the width field of a paragraph column. */
function columnEntries(table: Table, index: number, actions: MenuActions): HTMLElement[] {
  const column = table.spec.columns[index];
  const group = withAttributes(element("div", "cm-table-menu-group"), {
    role: "group",
    "aria-label": "Column alignment",
  });
  const hasFill = table.env === "tabularx" || table.spec.columns.some((it) => it.align === "fill");
  const hasNumber = table.spec.columns.some((it) => it.align === "number");
  const width = withAttributes(element("input", "cm-table-width"), {
    "aria-label": "Column width",
    placeholder: "3cm",
  });
  width.value = column.width ?? "";
  for (const [alignment, label] of ALIGNMENT_ENTRIES) {
    if (alignment === "fill" && !hasFill) continue;
    if (alignment === "number" && !hasNumber) continue;
    group.append(
      entry(label, () => actions.align(alignment, width.value), {
        role: "menuitemradio",
        checked: column.align === alignment,
      }),
    );
  }
  if (column.align !== "paragraph") return [group];
  width.addEventListener("keydown", (event) => {
    if (event.key !== "Enter") return;
    event.preventDefault();
    event.stopPropagation();
    actions.align("paragraph", width.value);
  });
  return [group, element("label", "cm-table-width-row", element("span", "", "Width"), width)];
}

/** Puts `menu` under `at`, 8 pixels inside the window and at least 56 from its top, and focuses it. */
export function placeMenu(menu: HTMLElement, at: HTMLElement): void {
  const box = at.getBoundingClientRect();
  const { offsetWidth: width, offsetHeight: height } = menu;
  const left = Math.max(8, Math.min(box.left, window.innerWidth - width - 8));
  const top = Math.max(56, Math.min(box.bottom + 4, window.innerHeight - height - 8));
  menu.style.left = `${left}px`;
  menu.style.top = `${top}px`;
  const entries = menuEntries(menu);
  (entries.find((it) => it.getAttribute("aria-checked") === "true") ?? entries[0])?.focus();
}

function menuEntries(menu: HTMLElement): HTMLElement[] {
  return [...menu.querySelectorAll<HTMLButtonElement>("button")].filter((it) => !it.disabled);
}

/** Up and Down through the entries, Left and Right through the alignments, Escape and Tab close. */
function menuKey(event: KeyboardEvent, menu: HTMLElement, close: () => void): void {
  const entries = menuEntries(menu);
  const alignments = entries.filter((it) => it.closest(".cm-table-menu-group"));
  const active = document.activeElement as HTMLElement;
  const go = (list: HTMLElement[], step: number | "first" | "last") => {
    if (list.length === 0) return;
    const index = list.indexOf(active);
    const next =
      step === "first"
        ? 0
        : step === "last"
          ? list.length - 1
          : (index + step + list.length) % list.length;
    list[next].focus();
  };
  if (active?.tagName === "INPUT" && event.key !== "Escape" && event.key !== "Tab") return;
  switch (event.key) {
    case "ArrowDown":
      go(entries, 1);
      break;
    case "ArrowUp":
      go(entries, -1);
      break;
    case "ArrowRight":
      go(alignments, 1);
      break;
    case "ArrowLeft":
      go(alignments, -1);
      break;
    case "Home":
      go(entries, "first");
      break;
    case "End":
      go(entries, "last");
      break;
    case "Escape":
    case "Tab":
      close();
      break;
    default:
      return;
  }
  event.preventDefault();
}
