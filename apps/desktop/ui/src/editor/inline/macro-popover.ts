/**
 * The popover of a user macro drawn as its value: where it is defined, and either its value to
 * edit in place or, for a macro with arguments, what it was given and its body.
 */
import { EditorSelection, Prec, type EditorState, type Extension } from "@codemirror/state";
import { EditorView, keymap, type TooltipView } from "@codemirror/view";
import { element } from "@/kit/element";
import type { Definition } from "@/latex/readers/definitions";
import { macroArguments } from "@/latex/scan/macro-use";
import { Scanner } from "@/latex/scan/scanner";
import { macroBody } from "@/latex/visual/note-edits";
import { setMacroValue } from "../blocks/definitions";
import { editorHost, fileSetup } from "../context";
import { writtenOnClose } from "../pending-edits";
import { itemsOf } from "../visual/visual-items";
import { anchoredPopover, onAcceptKeys, onFocusLeaving } from "./anchored-popover";

export interface MacroTarget {
  from: number;
  to: number;
  definition: Definition;
  /** Whether the macro was selected, which cancelling gives back. */
  selected: boolean;
}

/** Whether a new value can be written into the macro's definition. */
export function editsValue(state: EditorState, definition: Definition): boolean {
  if (definition.arity > 0 || state.readOnly) return false;
  return definition.path === state.facet(fileSetup).path || state.facet(editorHost) !== null;
}

/** Whether the file that defines the macro can be opened from here. */
export function opensDefinition(state: EditorState, definition: Definition): boolean {
  return definition.path !== "" && state.facet(editorHost) !== null;
}

export function openDefinition(state: EditorState, { path, line }: Definition): void {
  void state.facet(editorHost)?.open(path, line);
}

const macroPopoverState = anchoredPopover<MacroTarget>({
  create: (view, target) => popover(view, target),
  stays: (_target, transaction) => !transaction.isUserEvent("select.pointer"),
});

export const openMacroPopover = macroPopoverState.open;
export const closeMacroPopover = macroPopoverState.close;

/** The arguments that the macro at `from` was given, as written. */
function argumentsOf(text: string, from: number, definition: Definition): string[] {
  const { optional } = definition;
  const scanner = new Scanner(text);
  const name = scanner.nextControlSequence(from);
  const read = name && macroArguments(scanner, name.to, definition);
  if (!read) return [];
  const given = [...read.options.map((option) => option?.text ?? optional ?? ""), ...read.args];
  return given.map((argument) => (typeof argument === "string" ? argument : argument.text));
}

function head(view: EditorView, target: MacroTarget, close: () => void): HTMLElement {
  const { definition } = target;
  const row = element("div", "cm-visual-popover-head");
  const title = element("span", "cm-visual-macro-title");
  title.append(
    element("span", "cm-visual-macro-name", `\\${definition.name}`),
    element("span", "cm-visual-macro-place", `${definition.path}:${definition.line}`),
  );
  row.append(title);
  if (opensDefinition(view.state, definition)) {
    const link = element("button", "cm-visual-popover-link", "Open definition");
    link.type = "button";
    link.addEventListener("mousedown", (event) => event.preventDefault());
    link.addEventListener("click", () => {
      close();
      openDefinition(view.state, definition);
    });
    row.append(link);
  }
  return row;
}

function popover(view: EditorView, target: MacroTarget): TooltipView {
  const { definition } = target;
  const editable = editsValue(view.state, definition);
  const dom = element("div", "cm-visual-popover cm-visual-popover-macro");
  dom.setAttribute("role", "dialog");
  dom.setAttribute("aria-label", editable ? `Edit \\${definition.name}` : `\\${definition.name}`);
  let finished = false;

  function close(selection?: EditorSelection): void {
    if (finished) return;
    finished = true;
    view.dispatch({ effects: closeMacroPopover.of(null), selection });
    view.focus();
  }

  /** Gives back the macro's selection when the popover was opened with one. */
  function cancel(): void {
    const current = macroPopoverState.target(view.state) ?? target;
    close(target.selected ? EditorSelection.single(current.from, current.to) : undefined);
  }

  dom.append(head(view, target, () => close()));
  dom.addEventListener("mousedown", (event) => event.stopPropagation());
  if (!editable) {
    const args = element("dl", "cm-visual-macro-args");
    argumentsOf(view.state.doc.toString(), target.from, definition).forEach((text, index) => {
      args.append(
        element("dt", "cm-visual-macro-arg-name", `#${index + 1}`),
        element("dd", "cm-visual-macro-arg", text),
      );
    });
    if (args.childElementCount > 0) dom.append(args);
    dom.append(element("pre", "cm-visual-macro-body", definition.body));
    dom.tabIndex = -1;
    dom.addEventListener("keydown", (event) => {
      if (event.code !== "Escape") return;
      event.preventDefault();
      cancel();
    });
    return { dom, mount: () => requestAnimationFrame(() => dom.focus()) };
  }

  const { body } = definition;
  const multiline = body.includes("\n");
  const code = /[\\#{}\n]/.test(body);
  const value = multiline
    ? element("textarea", "cm-visual-macro-value")
    : element("input", "cm-visual-macro-value");
  if (value instanceof HTMLTextAreaElement) value.rows = Math.min(body.split("\n").length, 6);
  else value.type = "text";
  Object.assign(value, { value: body, placeholder: "Empty", spellcheck: !code });
  value.setAttribute("aria-label", `Value of \\${definition.name}`);
  value.classList.toggle("cm-visual-macro-code", code);
  value.addEventListener("input", () =>
    value.classList.toggle("cm-visual-macro-code", /[\\#{}\n]/.test(value.value)),
  );
  const hint = multiline ? "⇧↵ adds a line, ↵ saves, esc cancels" : "↵ saves, esc cancels";
  const foot = element("div", "cm-visual-popover-foot");
  foot.append(element("span", "cm-visual-popover-hint", hint));
  dom.append(value, foot);

  function commit(): void {
    if (finished) return;
    const typed = macroBody(value.value);
    close();
    if (typed !== body) setMacroValue(view, definition.name, typed);
  }

  const field: HTMLElement = value;
  onAcceptKeys(field, { accept: commit, cancel, shiftEnterBreaksLine: multiline });
  onFocusLeaving(dom, commit);
  writtenOnClose(view, dom, commit);
  return {
    dom,
    // The editor's own update is still running when the popover is mounted.
    mount: () => requestAnimationFrame(() => value.focus()),
    destroy: () => {
      finished = true;
    },
  };
}

/** The macro drawn as its value that the selection is exactly, or that a cursor is inside. */
function macroAt(state: EditorState): MacroTarget | null {
  const { main } = state.selection;
  if (state.selection.ranges.length > 1) return null;
  for (const item of itemsOf(state)) {
    if (item.from > main.to) break;
    if ((item.kind !== "macro" && item.kind !== "render") || !item.definition) continue;
    const exact = item.from === main.from && item.to === main.to;
    const within = main.empty && item.from < main.head && main.head < item.to;
    if (exact || within)
      return { from: item.from, to: item.to, definition: item.definition, selected: !main.empty };
  }
  return null;
}

function openForSelection(view: EditorView): boolean {
  const target = macroAt(view.state);
  if (!target) return false;
  view.dispatch({ effects: openMacroPopover.of(target) });
  return true;
}

/** The popover, and Enter on a macro's value. */
export function macroPopover(): Extension {
  return [macroPopoverState.field, Prec.high(keymap.of([{ key: "Enter", run: openForSelection }]))];
}
