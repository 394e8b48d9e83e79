// @vitest-environment jsdom
import { expect, test, vi } from "vitest";
import { headerRule, readTable, ruleStyle, type Table } from "@/latex/tables/table";
import { PendingEdits } from "../pending-edits";
import { mountGrid, type TableBlock } from "./grid";

function mounted(source: string) {
  const table = readTable(source)!;
  const apply = vi.fn((_table: Table) => true);
  const pendingEdits = new PendingEdits();
  const block: TableBlock = {
    table,
    centered: false,
    apply,
    editAsText: () => {},
    leave: () => {},
    activate: () => {},
    undo: () => {},
    redo: () => {},
    renderMath: (latex) => document.createTextNode(latex),
    macros: () => undefined,
    bindCell: () => {},
    pendingEdits,
  };
  const host = document.createElement("div");
  document.body.append(host);
  const grid = mountGrid(host, block);
  return { table, apply, grid, host, pendingEdits };
}

function click(target: Element): void {
  target.dispatchEvent(new MouseEvent("mousedown", { bubbles: true, button: 0 }));
  target.dispatchEvent(new MouseEvent("mouseup", { bubbles: true, button: 0 }));
  window.dispatchEvent(new MouseEvent("mouseup", { button: 0 }));
}

function menuEntry(label: string): HTMLButtonElement {
  const entries = [...document.querySelectorAll<HTMLButtonElement>(".cm-table-menu button")];
  return entries.find((it) => it.textContent?.startsWith(label))!;
}

test("the grip menus of a table the grid can't read whole write nothing back", () => {
  // The grid holds none of the rows of a table it can't read: writing it would drop them.
  const source = [
    "\\begin{tabular}{ll}",
    "  \\hline",
    "  a & b \\\\",
    "  \\verb|c&| & d \\\\",
    "  e & f \\\\",
    "\\end{tabular}",
  ].join("\n");
  const { table, apply, grid, host } = mounted(source);
  expect(table.readOnly).not.toBeNull();
  for (const entry of ["Center", "Align right", "Paragraph with a fixed width"]) {
    click(host.querySelector("[aria-label='Column 1 options']")!);
    menuEntry(entry).click();
  }
  expect(apply).not.toHaveBeenCalled();
  grid.destroy();
});

test.each([
  ["Booktabs", (table: Table) => ruleStyle(table) === "booktabs"],
  ["None", (table: Table) => ruleStyle(table) === "none"],
  ["Header rule", (table: Table) => headerRule(table)],
])("%s from the toolbar keeps the text just typed into the cell", (tool, changed) => {
  const { apply, grid, host } = mounted(
    ["\\begin{tabular}{ll}", "  \\hline", "  a & b \\\\", "  c & d \\\\", "\\end{tabular}"].join(
      "\n",
    ),
  );
  grid.focus({ row: 0, column: 0 });
  const field = host.querySelector<HTMLTextAreaElement>("[aria-label='Cell 1, 1']")!;
  field.value = "typed ";
  field.dispatchEvent(new Event("input"));
  const button = [...host.querySelectorAll<HTMLButtonElement>(".cm-table-tool")].find(
    (it) => it.textContent === tool,
  )!;
  button.click();
  const written = apply.mock.calls.at(-1)![0];
  expect(written.rows[0].cells[0]?.content).toBe("typed");
  expect(changed(written)).toBe(true);
  grid.destroy();
});

test("a second click on a grip closes its menu", () => {
  vi.useFakeTimers();
  try {
    const { grid, host } = mounted("\\begin{tabular}{ll}\n  a & b \\\\\n\\end{tabular}");
    const grip = host.querySelector("[aria-label='Column 1 options']")!;
    click(grip);
    expect(document.querySelector(".cm-table-menu[aria-label='Column 1']")).not.toBeNull();
    // The menu listens for presses outside it from the next turn on.
    vi.runAllTimers();
    click(grip);
    vi.runAllTimers();
    expect(document.querySelector(".cm-table-menu")).toBeNull();
    grid.destroy();
  } finally {
    vi.useRealTimers();
  }
});

test("a press outside an open menu leaves the grid", () => {
  vi.useFakeTimers();
  try {
    const { grid, host } = mounted("\\begin{tabular}{ll}\n  a & b \\\\\n\\end{tabular}");
    click(host.querySelector("[aria-label='Row 1 options']")!);
    vi.runAllTimers();
    expect(host.querySelector(".cm-table-focused")).not.toBeNull();
    document.body.dispatchEvent(new MouseEvent("mousedown", { bubbles: true, button: 0 }));
    vi.runAllTimers();
    expect(document.querySelector(".cm-table-menu")).toBeNull();
    expect(host.querySelector(".cm-table-focused")).toBeNull();
    grid.destroy();
  } finally {
    vi.useRealTimers();
  }
});

test("a cell's text still held, a blank at its end too, is written when the editor asks for it", async () => {
  const { apply, grid, host, pendingEdits } = mounted(
    "\\begin{tabular}{ll}\n  a & b \\\\\n\\end{tabular}",
  );
  grid.focus({ row: 0, column: 1 });
  const field = host.querySelector("textarea")!;
  field.value = "typed ";
  field.dispatchEvent(new Event("input"));
  // The blank at the end keeps the text in the field while the typist is at it.
  expect(apply).not.toHaveBeenCalled();

  await pendingEdits.flush();
  expect(apply).toHaveBeenCalledTimes(1);
  expect(apply.mock.calls[0][0].rows[0].cells[1]?.content).toBe("typed");
  expect(field.value).toBe("typed ");
  // Written, the grid holds nothing more.
  await pendingEdits.flush();
  expect(apply).toHaveBeenCalledTimes(1);
  grid.destroy();
});
