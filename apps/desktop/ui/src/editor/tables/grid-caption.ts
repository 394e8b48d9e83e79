/** The caption row of a long table's grid: its field, its label, and its keys. */
import { announce } from "@/kit/announce";
import { element, withAttributes } from "@/kit/element";
import { caption } from "@/latex/tables/operations";
import type { Grid } from "./grid";

export class GridCaption {
  readonly row = element("div", "cm-table-caption");

  constructor(private readonly grid: Grid) {}

  /** The caption field, when the table has one and it stands. */
  get field(): HTMLInputElement | null {
    return this.row.hidden ? null : this.row.querySelector("input");
  }

  /** What the caption field holds, or null without one. */
  text(): string | null {
    return this.row.querySelector("input")?.value ?? null;
  }

  paint(): void {
    const { grid } = this;
    const table = grid.table;
    if (table.env !== "longtable") {
      this.row.replaceChildren();
      this.row.hidden = true;
      return;
    }
    const found = caption(table);
    this.row.hidden = false;
    const existing = this.row.querySelector("input");
    if (existing && document.activeElement === existing) return;
    const input = withAttributes(element("input", "cm-table-caption-field"), {
      placeholder: "Add a caption",
      "aria-label": "Caption",
    });
    input.value = found?.text ?? "";
    input.readOnly = grid.locked;
    const children: (Node | string)[] = [element("span", "cm-table-caption-title", "Table"), input];
    if (found?.label) {
      children.push(
        withAttributes(element("span", "cm-table-label", found.label), {
          title: `\\label{${found.label}}`,
        }),
      );
    }
    this.row.replaceChildren(...children);
    const commit = () => {
      const result = grid.writer.pendingCaption();
      if (result && grid.writer.apply(result)) announce("Changed the caption");
    };
    input.addEventListener("change", commit);
    input.addEventListener("input", () => grid.writer.hold());
    input.addEventListener("keydown", (event) => {
      // A shortcut of the window (saving, switching file or mode) must find the caption written.
      if (event.ctrlKey || event.metaKey || event.altKey) commit();
      else if (event.key === "Enter" || event.key === "ArrowDown") {
        event.preventDefault();
        commit();
        grid.focusCell({ row: "first", column: "first" });
      } else if (event.key === "Escape") {
        event.preventDefault();
        input.value = found?.text ?? "";
        grid.block.leave("down");
      }
    });
  }
}
