/** The title, authors, date, abstract and layout of the main file, drawn where its preamble is. */
import type { EditorView } from "@codemirror/view";
import { GripVertical } from "lucide";
import { button, element, onPress } from "@/kit/element";
import { iconElement } from "@/kit/icon";
import { headerMenu } from "@/latex/block-menu/menu";
import type { Operation } from "@/latex/block-menu/operations";
import type { FieldSource, Header } from "@/latex/header/header";
import type { HeaderField } from "@/latex/header/field-text";
import { singleChange } from "@/latex/scan/changes";
import { documentText } from "../../source/syntax";
import { BlockMenuWidget } from "../menu/block-menu";
import { inlineField } from "../widgets/inline-field";
import { BlockWidget } from "../widgets/widget";
import { headerArrows } from "./header-arrows";
import { headerProvider } from "./host";
import { preambleState, showPreamble } from "./visibility";

export interface HeaderData {
  header: Header;
  /** Whether "Edit" and "Document settings" lead anywhere in this window. */
  settings: boolean;
}

const FIELDS: Record<HeaderField, { className: string; placeholder: string; label: string }> = {
  title: { className: "cm-header-title", placeholder: "Add a title", label: "Title" },
  authors: { className: "cm-header-authors", placeholder: "Add authors", label: "Authors" },
  date: { className: "cm-header-date", placeholder: "Add a date", label: "Date" },
  abstract: {
    className: "cm-header-abstract-text",
    placeholder: "Add an abstract",
    label: "Abstract",
  },
};

/** Writes a field through the header's reader, as the smallest change of the document. */
function writeField(view: EditorView, field: HeaderField, value: string): void {
  if (view.state.readOnly) return;
  const text = documentText(view.state);
  const written = headerProvider(view.state).write(text, field, value);
  const change = written === null ? null : singleChange(text, written);
  if (change) view.dispatch({ changes: change, userEvent: "input.header" });
}

/** Shows the preamble as it is written, with the cursor at its start. */
export function editHeaderAsLatex(view: EditorView): void {
  view.dispatch({
    effects: showPreamble.of("chosen"),
    selection: { anchor: 0 },
    scrollIntoView: true,
  });
  view.focus();
}

function sourceButton(view: EditorView, source: FieldSource): HTMLButtonElement {
  const { macro, path, line } = source;
  const made = button("cm-header-source", "", () => headerProvider(view.state).openSource(source));
  made.append("from ", element("span", "cm-header-source-macro", `\\${macro}`), `, ${path}`);
  made.title = `Open \\${macro} in ${path}, line ${line}`;
  return made;
}

function fieldElement(view: EditorView, header: Header, field: HeaderField): HTMLElement {
  const { className, placeholder, label } = FIELDS[field];
  const text = field === "abstract" ? (header.abstract ?? "") : header[field];
  if (!header.editable[field] || view.state.readOnly) {
    const shown = element("span", `${className} cm-header-static`, text || placeholder);
    shown.classList.toggle("cm-inline-empty", !text);
    return shown;
  }
  return inlineField(view, {
    text,
    placeholder,
    className,
    label,
    commit: (value) => writeField(view, field, value),
  });
}

/** The field, followed by the way to the macro that holds its text when another file has it. */
function withSource(view: EditorView, header: Header, field: Exclude<HeaderField, "abstract">) {
  const source = header.sources?.[field];
  const made = [fieldElement(view, header, field)];
  return source ? [...made, sourceButton(view, source)] : made;
}

/** Opens the page header's block menu below its grip; a second press closes it again. */
function gripButton(view: EditorView, root: HTMLElement, settings: boolean): HTMLButtonElement {
  const grip = element("button", "cm-header-grip", iconElement(GripVertical, 15));
  grip.type = "button";
  grip.title = "Page header options";
  grip.setAttribute("aria-label", "Page header options");
  grip.setAttribute("aria-haspopup", "menu");
  let menu: BlockMenuWidget | null = null;
  const outside = (event: MouseEvent) => {
    const target = event.target as Node;
    if (menu && !menu.holds(target) && !grip.contains(target)) close(false);
  };
  const close = (focusEditor: boolean) => {
    menu?.destroy();
    menu = null;
    document.removeEventListener("mousedown", outside);
    root.classList.remove("cm-page-header-open");
    grip.setAttribute("aria-expanded", "false");
    if (focusEditor) view.focus();
  };
  const run = (op: Operation) => {
    close(false);
    if (op.kind === "document") headerProvider(view.state).openDocument();
    else editHeaderAsLatex(view);
  };
  onPress(grip, () => {
    if (menu) return close(true);
    root.classList.add("cm-page-header-open");
    grip.setAttribute("aria-expanded", "true");
    menu = new BlockMenuWidget(headerMenu(settings), { run, commit: () => {}, close });
    document.body.append(menu.dom);
    menu.place(grip.getBoundingClientRect(), "below");
    menu.focusFirst();
    document.addEventListener("mousedown", outside);
  });
  // The keyboard's road to the same menu.
  grip.addEventListener("keydown", (event) => {
    if (event.key !== "Enter" && event.key !== " ") return;
    event.preventDefault();
    grip.dispatchEvent(new MouseEvent("mousedown", { button: 0 }));
  });
  return grip;
}

function chipsRow(view: EditorView, { chips }: Header, settings: boolean): HTMLElement {
  const row = element("div", "cm-header-chips");
  const last = chips.at(-1);
  for (const chip of chips.slice(0, -1)) row.append(element("span", "cm-header-chip", chip));
  const tail = element("span", "cm-header-tail");
  if (last !== undefined) tail.append(element("span", "cm-header-chip", last));
  if (settings) {
    const edit = button("cm-header-edit", "Edit", () => headerProvider(view.state).openDocument());
    edit.title = "Open the document settings";
    tail.append(edit);
  }
  if (tail.childElementCount > 0) row.append(tail);
  return row;
}

export class HeaderWidget extends BlockWidget<HeaderData> {
  protected readonly classes = "cm-page-header";

  override get estimatedHeight(): number {
    return this.data.header.abstract === null ? 150 : 220;
  }

  // Presses beside its controls neither move the cursor into the hidden preamble nor reveal it.
  protected override pressed(): void {}

  protected paint(root: HTMLElement, view: EditorView): void {
    const { header, settings } = this.data;
    const title = element("div", "cm-header-title-row", ...withSource(view, header, "title"));
    const byline = element("div", "cm-header-byline", ...withSource(view, header, "authors"));
    if (!header.hidden?.includes("date")) {
      byline.append(element("span", "cm-header-dot", "·"), ...withSource(view, header, "date"));
    }
    root.append(gripButton(view, root, settings), title, byline, chipsRow(view, header, settings));
    headerArrows(root, view);
    // The menu's chord, from any control of the header; `code`, since WebKitGTK may not name the key.
    root.addEventListener("keydown", (event) => {
      if (!event.ctrlKey || !event.altKey || event.shiftKey || event.code !== "KeyE") return;
      event.preventDefault();
      editHeaderAsLatex(view);
    });
    root.append(element("div", "cm-header-rule"));
    if (header.abstract !== null) {
      const label = element("div", "cm-header-abstract-label", "Abstract");
      root.append(
        element("div", "cm-header-abstract", label, fieldElement(view, header, "abstract")),
      );
    }
  }
}

/** Stands above the preamble while it is shown, with the way back to the header. */
export class PreambleBar extends BlockWidget<null> {
  protected readonly classes = "cm-preamble-bar";

  override get estimatedHeight(): number {
    return 34;
  }

  protected override pressed(): void {}

  protected paint(root: HTMLElement, view: EditorView): void {
    const back = button("cm-preamble-show", "Show page header", () => {
      const { end } = view.state.field(preambleState);
      const inPreamble = view.state.selection.main.from < end;
      view.dispatch({
        effects: showPreamble.of(null),
        selection: inPreamble ? { anchor: end } : undefined,
      });
      view.focus();
    });
    back.title = "Hide the preamble and show the title, authors and layout";
    root.append(element("span", "cm-preamble-bar-label", "Preamble"), back);
  }
}
