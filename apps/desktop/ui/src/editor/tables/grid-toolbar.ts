/** The toolbar under a grid: its buttons for the table, or a locked table's reason, and its keys. */
import { element, withAttributes } from "@/kit/element";
import { canMerge } from "@/latex/tables/operations";
import { headerRule, ruleStyle } from "@/latex/tables/table";
import type { Grid } from "./grid";
import { addRow, RULE_STYLES, runAction, setRules } from "./grid-actions";
import { ACTION_LABELS, tableAction } from "./keymap";

function toolbarButton(
  label: string,
  title: string,
  run: () => void,
  options: { pressed?: boolean; disabled?: boolean; role?: string } = {},
): HTMLButtonElement {
  const made = withAttributes(element("button", "cm-table-tool", label), {
    type: "button",
    title,
  });
  if (options.role) made.setAttribute("role", options.role);
  if (options.pressed !== undefined) {
    made.setAttribute(
      options.role === "radio" ? "aria-checked" : "aria-pressed",
      String(options.pressed),
    );
  }
  made.disabled = options.disabled ?? false;
  made.tabIndex = -1;
  made.addEventListener("mousedown", (event) => event.preventDefault());
  made.addEventListener("click", run);
  return made;
}

export class GridToolbar {
  readonly element = element("div", "cm-table-toolbar");

  constructor(private readonly grid: Grid) {
    this.element.addEventListener("keydown", (event) => this.#key(event));
  }

  paint(): void {
    const { grid } = this;
    const table = grid.table;
    withAttributes(this.element, { role: "toolbar", "aria-label": "Table" });
    if (grid.locked) {
      const edit = toolbarButton("Edit as text", "Edit as text", () => grid.block.editAsText());
      edit.classList.add("cm-table-tool-primary");
      this.element.replaceChildren(element("span", "cm-table-reason", table.readOnly ?? ""), edit);
      this.#rovingTabIndex();
      return;
    }
    const focusedTool = this.element.contains(document.activeElement)
      ? (document.activeElement as HTMLElement).textContent
      : null;
    const tools: HTMLElement[] = [toolbarButton("Row", "Add a row at the end", () => addRow(grid))];
    const range = grid.mode === "range" ? grid.range() : null;
    const label = ACTION_LABELS.merge;
    if (range && canMerge(table, range) && (range.bottom > range.top || range.right > range.left)) {
      tools.push(toolbarButton("Merge", `Merge cells (${label})`, () => runAction(grid, "merge")));
    } else if (grid.focus && grid.isSplittable()) {
      tools.push(toolbarButton("Split", `Split cell (${label})`, () => runAction(grid, "merge")));
    }
    const hasHeader = headerRule(table);
    tools.push(
      toolbarButton("Header rule", "Rule under the first row", () => setRules(grid, "header"), {
        pressed: hasHeader,
        disabled: table.rows.length < 2,
      }),
    );
    const current = ruleStyle(table);
    const styles = withAttributes(element("div", "cm-table-rule-styles"), {
      role: "radiogroup",
      "aria-label": "Rule style",
    });
    for (const [style, name, title] of RULE_STYLES) {
      styles.append(
        toolbarButton(name, title, () => setRules(grid, style), {
          role: "radio",
          pressed: current === style,
        }),
      );
    }
    tools.push(styles);
    this.element.replaceChildren(...tools);
    this.#rovingTabIndex(focusedTool);
  }

  #buttons(): HTMLButtonElement[] {
    return [...this.element.querySelectorAll<HTMLButtonElement>("button")].filter(
      (it) => !it.disabled,
    );
  }

  #rovingTabIndex(focused: string | null = null): void {
    const buttons = this.#buttons();
    const current = buttons.find((it) => it.textContent === focused) ?? buttons[0];
    for (const made of buttons) made.tabIndex = made === current ? 0 : -1;
    if (focused !== null && current && this.grid.hasFocus) current.focus({ preventScroll: true });
  }

  /** Moves the focus into the toolbar, remembering the caret to come back to. */
  focus(): void {
    const { grid } = this;
    const field = grid.view.field;
    if (grid.focus) {
      grid.remembered = {
        position: grid.focus,
        start: field.selectionStart,
        end: field.selectionEnd,
        text: grid.mode === "edit" ? grid.editText : null,
      };
    }
    grid.writer.writeThrough();
    const buttons = this.#buttons();
    const target = buttons.find((it) => it.tabIndex === 0) ?? buttons[0];
    target?.focus();
  }

  #key(event: KeyboardEvent): void {
    const action = tableAction(event);
    if (action === "undo" || action === "redo") {
      event.preventDefault();
      runAction(this.grid, action);
      return;
    }
    const buttons = this.#buttons();
    const index = buttons.indexOf(document.activeElement as HTMLButtonElement);
    const go = (to: number) => {
      const target = buttons[(to + buttons.length) % buttons.length];
      for (const made of buttons) made.tabIndex = made === target ? 0 : -1;
      target?.focus();
    };
    switch (event.key) {
      case "ArrowLeft":
        go(index - 1);
        break;
      case "ArrowRight":
        go(index + 1);
        break;
      case "Home":
        go(0);
        break;
      case "End":
        go(buttons.length - 1);
        break;
      case "Escape":
      case "ArrowUp":
      case "Tab":
        this.grid.returnToCells();
        break;
      default:
        return;
    }
    event.preventDefault();
  }
}
