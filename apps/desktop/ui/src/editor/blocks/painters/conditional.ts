import type { EditorState } from "@codemirror/state";
import type { EditorView } from "@codemirror/view";
import { Split } from "lucide";
import { button, classNames, element } from "@/kit/element";
import { count } from "@/kit/format";
import { iconElement } from "@/kit/icon";
import type { Block } from "@/latex/blocks/block";
import { branchLabel, branchValue } from "@/latex/blocks/branches";
import { conditionalBranch, conditionalSegments } from "@/latex/blocks/branches";
import { collapseSpace } from "@/latex/scan/characters";
import { nameOf } from "@/latex/scan/paths";
import { editorHost } from "../../context";
import { choose, isChosen } from "../choices";
import { definitionElsewhere, macroValue, setMacroValue } from "../definitions";
import type { Painter } from "../drawing";
import { BlockWidget } from "../widgets/widget";

const LONGEST_VALUE = 32;

interface Case {
  macro: string;
  label: string;
  /** Null while no case is in use: the macro's value is unknown, or no case takes it. */
  active: boolean | null;
  /** What the macro must be for this case; null when it cannot be chosen. */
  value: string | null;
}

interface Condition {
  macro: string;
  /** Null while undecided. */
  value: string | null;
  definedIn: { path: string; line: number } | null;
  /** The document gets nothing from the conditional. */
  empty: boolean;
  others: { count: number; blank: boolean };
  /** The first case, when all of them show. */
  first: Case | null;
  centered: boolean;
}

function caseRow(view: EditorView, { macro, label, active, value }: Case): HTMLElement {
  const state = {
    "cm-cond-branch-active": active === true,
    "cm-cond-branch-off": active === false,
  };
  const row = element("div", classNames("cm-cond-branch", state), label);
  if (active) row.append(element("span", "chip accent", "In use"));
  else if (value !== null) {
    const use = button("cm-cond-use", "Use this case", () => {
      view.focus();
      setMacroValue(view, macro, value);
    });
    use.title = "Change the value so the document uses this case";
    row.append(use);
  }
  return row;
}

function macroName(view: EditorView, { macro, definedIn }: Condition): HTMLElement {
  if (!definedIn) return element("span", "cm-cond-name", macro);
  const { path, line } = definedIn;
  const name = button("cm-cond-name", macro, () => view.state.facet(editorHost)?.open(path, line));
  name.title = `Open the definition in ${path}`;
  name.append(element("span", "cm-cond-hint", `Open ${nameOf(path)}`));
  return name;
}

function shownValue(value: string): string {
  const text = collapseSpace(value) || "empty";
  return text.length > LONGEST_VALUE ? `${text.slice(0, LONGEST_VALUE - 1)}...` : text;
}

class ConditionHead extends BlockWidget<Condition> {
  override get estimatedHeight(): number {
    return this.data.first ? 52 : 26;
  }

  protected get classes(): string {
    const { first, centered } = this.data;
    return classNames("cm-cond", { "cm-cond-expanded": !!first, "cm-cond-centered": centered });
  }

  protected paint(root: HTMLElement, view: EditorView): void {
    const { value, empty, others, first } = this.data;
    const name = macroName(view, this.data);
    const words =
      value === null
        ? ["Depends on ", name]
        : [name, " is ", element("span", "cm-cond-value", shownValue(value))];
    const head = element(
      "div",
      "cm-cond-head",
      iconElement(Split, 13),
      element("span", "", ...words),
    );
    if (empty && !first) head.append(element("span", "cm-cond-note", "Nothing for this value"));
    if (value !== null && others.count > 0) head.append(this.#toggle(root, view));
    root.append(head);
    if (first) root.append(caseRow(view, first));
  }

  protected override press(view: EditorView, block: Block): void {
    view.focus();
    if (this.data.value !== null) choose(view, block, "open", !this.data.first);
  }

  #toggle(root: HTMLElement, view: EditorView): HTMLElement {
    const { first, others } = this.data;
    const folded = others.blank ? "Other values" : count(others.count, "other case");
    const label = first ? "Hide other cases" : folded;
    const toggle = button("cm-cond-toggle", label, () => this.pressed(view, root));
    toggle.ariaExpanded = String(first !== null);
    if (!first && others.blank) toggle.title = "The other values leave this part out";
    return toggle;
  }
}

class CaseLabel extends BlockWidget<Case> {
  protected get classes(): string {
    return "cm-cond-label";
  }

  protected paint(root: HTMLElement, view: EditorView): void {
    root.append(caseRow(view, this.data));
  }

  protected override press(view: EditorView): void {
    view.focus();
  }
}

function activeBranch(state: EditorState, block: Block): number | null {
  return conditionalBranch(block, (macro) => macroValue(state, macro));
}

/** Whether the block lies in a case that the document doesn't use. */
export function isSwitchedOff(state: EditorState, blocks: readonly Block[], block: Block): boolean {
  for (let outer = blocks[block.parent]; outer; outer = blocks[outer.parent]) {
    const active = outer.family === "conditional" ? activeBranch(state, outer) : null;
    const own = outer.branches.findIndex(({ from, to }) => from <= block.from && block.to <= to);
    if (active !== null && active !== own) return true;
  }
  return false;
}

export const paintConditional: Painter = (drawing, block) => {
  const { state } = drawing;
  const { branches } = block;
  const [macro] = block.args;
  const value = macroValue(state, macro);
  const active = conditionalBranch(block, () => value);
  const expanded = active === null || isChosen(state, block, "open");
  const others = branches.filter((_, index) => index !== active);
  const elsewhere = definitionElsewhere(state, macro);
  // A value that no case takes leaves every case as it would be without the others.
  const inUse = active !== null && active >= 0;
  const caseAt = (index: number): Case => ({
    macro,
    label: branchLabel(block, branches[index]),
    active: inUse ? active === index : null,
    value: value === null ? null : branchValue(block, branches[index]),
  });
  const head = new ConditionHead({
    macro,
    value: active === null ? null : value,
    definedIn: elsewhere && { path: elsewhere.path, line: elsewhere.line },
    empty: active !== null && (branches[active]?.blank ?? true),
    others: { count: others.length, blank: others.every((branch) => branch.blank) },
    first: expanded ? caseAt(0) : null,
    centered: drawing.blocks[block.parent]?.family === "center",
  });

  for (const { widget, branch = 0, ...lines } of conditionalSegments(block, active, expanded)
    .segments) {
    const label = widget === "label" ? new CaseLabel(caseAt(branch)) : null;
    drawing.replace(lines, widget === "head" ? head : label);
  }
  if (expanded && inUse) {
    for (const branch of others) if (!branch.blank) drawing.styleLines(branch, "cm-cond-off");
  }
  return true;
};
