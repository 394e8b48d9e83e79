// The note above a file that a switched-off conditional leaves out of the document.

import { type EditorState, type Extension, StateField } from "@codemirror/state";
import { Decoration, type DecorationSet, EditorView } from "@codemirror/view";
import { EyeOff } from "lucide";
import { button, element } from "@/kit/element";
import { iconElement } from "@/kit/icon";
import type { InactiveFile } from "@/latex/document/types";
import { nameOf } from "@/latex/scan/paths";
import { editorHost, fileSetup, projectData } from "../context";
import { BlockWidget } from "./widgets/widget";
import "./styles/inactive-banner.css";

class InactiveBanner extends BlockWidget<InactiveFile> {
  protected get classes(): string {
    return "cm-inactive-banner";
  }

  override get estimatedHeight(): number {
    return 36;
  }

  protected paint(root: HTMLElement, view: EditorView): void {
    const { name, value, file, line } = this.data;
    root.append(
      iconElement(EyeOff, 14),
      element(
        "span",
        "cm-inactive-text",
        "Not used right now: ",
        element("span", "cm-inactive-name", `\\${name}`),
        " is ",
        element("span", "cm-inactive-value", value),
      ),
    );
    if (!file) return;
    const link = button("cm-inactive-link", `Show the switch in ${nameOf(file)}`, () =>
      view.state.facet(editorHost)?.open(file, line),
    );
    link.title = `Open ${file}, where this file is included`;
    root.append(link);
  }

  protected override pressed(): void {}
}

function noteOf(state: EditorState): InactiveFile | null {
  const { path, nested } = state.facet(fileSetup);
  if (nested) return null;
  return state.facet(projectData).model?.inactive.get(path) ?? null;
}

function banner(state: EditorState): DecorationSet {
  const note = noteOf(state);
  if (!note) return Decoration.none;
  const widget = Decoration.widget({ widget: new InactiveBanner(note), block: true, side: -1 });
  return Decoration.set([widget.range(0)]);
}

const bannerField = StateField.define<{ note: InactiveFile | null; decorations: DecorationSet }>({
  create: (state) => ({ note: noteOf(state), decorations: banner(state) }),
  update(value, transaction) {
    const note = noteOf(transaction.state);
    if (note === value.note) {
      return transaction.docChanged
        ? { note, decorations: value.decorations.map(transaction.changes) }
        : value;
    }
    return { note, decorations: banner(transaction.state) };
  },
  provide: (field) => EditorView.decorations.from(field, (value) => value.decorations),
});

/** Shows, in the rich modes, that the file in view is left out of the document for now. */
export function inactiveBanner(): Extension {
  return bannerField;
}
