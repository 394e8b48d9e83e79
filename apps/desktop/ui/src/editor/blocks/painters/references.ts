/** A `thebibliography` environment. */
import type { EditorView } from "@codemirror/view";
import { button, classNames, element, withAttributes } from "@/kit/element";
import { isComposing, isTab } from "@/kit/focus-trap";
import { setReferenceKey } from "@/latex/block-edits/reference-items";
import type { Block } from "@/latex/blocks/block";
import { writtenOnClose } from "../../pending-edits";
import { bodyOf, type Painter } from "../drawing";
import { addReference, moveToBibFile, obstacleToMoving } from "../reference-actions";
import { applyEdit, blockFor, enterBlock } from "../runtime";
import { BlockWidget } from "../widgets/widget";
import { MarkerWidget } from "./list";

const MOVE_HINT = "Turn these entries into BibTeX and cite them from the .bib file";

class ReferencesHeading extends BlockWidget<{ active: boolean }> {
  override get estimatedHeight(): number {
    return 52;
  }

  protected get classes(): string {
    const { active } = this.data;
    return classNames("cm-block-head cm-references-heading", { "cm-block-active": active });
  }

  protected paint(root: HTMLElement): void {
    root.append(element("div", "cm-references-title", "References"));
  }
}

class ReferencesFoot extends BlockWidget<{ obstacle: string | null }> {
  override get estimatedHeight(): number {
    return 34;
  }

  protected get classes(): string {
    return "cm-references-foot";
  }

  protected paint(root: HTMLElement, view: EditorView): void {
    const { obstacle } = this.data;
    const source = element("div", "cm-references-source", "Written in this file");
    function addLink(label: string, act: (view: EditorView, block: Block) => unknown) {
      const link = button("cm-references-link", label, () => {
        const block = blockFor(view, root);
        if (block) act(view, block);
      });
      source.append(element("span", "cm-references-dot", "·"), link);
      return link;
    }
    addLink("Add a reference", addReference);
    if (obstacle !== null) {
      const move = addLink("Move to refs.bib", moveToBibFile);
      Object.assign(move, { disabled: obstacle !== "", title: obstacle || MOVE_HINT });
    }
    root.append(source);
  }

  protected override press(view: EditorView, block: Block): void {
    enterBlock(view, block, true);
  }
}

class ReferenceMarker extends MarkerWidget<{ marker: string; key: string }> {
  protected get classes(): string {
    return "cm-block-reference-marker";
  }

  protected paint(root: HTMLElement, view: EditorView): void {
    const label = element("span", "cm-block-reference-label", this.data.marker.slice(1, -1));
    root.append(label, this.#keyInput(root, view));
  }

  #keyInput(root: HTMLElement, view: EditorView): HTMLInputElement {
    const input = withAttributes(element("input", "cm-reference-key"), {
      "aria-label": "Citation key",
      title: "Citation key",
      spellcheck: "false",
      autocomplete: "off",
      value: this.data.key,
    });
    const fit = () => (input.style.width = `calc(${Math.max(3, input.value.length)}ch + 12px)`);
    input.addEventListener("input", fit);
    input.addEventListener("keydown", (event) => {
      if (event.key === "Escape") input.value = this.data.key;
      else if (isComposing(event) || (event.key !== "Enter" && !isTab(event))) return;
      event.preventDefault();
      this.pressed(view, root);
    });
    const write = () => {
      const block = blockFor(view, root);
      const item = block?.items.find(({ line }) => line === view.posAtDOM(root));
      if (block && item) applyEdit(view, block, () => setReferenceKey(item, input.value));
    };
    input.addEventListener("blur", () => {
      write();
      input.value ||= this.data.key;
      fit();
    });
    writtenOnClose(view, input, write);
    fit();
    return input;
  }
}

export const paintReferences: Painter = (drawing, block) => {
  const body = bodyOf(block);
  drawing.head(block, new ReferencesHeading({ active: drawing.touches(body) }));
  drawing.styleLines(body, "cm-block-references");
  for (const { line, content, marker, key, term } of block.items) {
    // natbib's labels hold authors and a year for the citations, and are not printed here.
    const printed = term && /[(\\]/.test(term.text) ? "[]" : marker;
    const widget = new ReferenceMarker({ marker: printed, key: key?.text ?? "" });
    drawing.styleLines({ from: line, to: line }, "cm-block-reference-item");
    drawing.marker({ from: line, to: content }, widget);
  }
  drawing.foot(block, new ReferencesFoot({ obstacle: obstacleToMoving(drawing.state, block) }));
  return true;
};
