import type { EditorView } from "@codemirror/view";
import { classNames, element, withAttributes } from "@/kit/element";
import { setTheoremName } from "@/latex/block-edits/options";
import { blockTitle, type Block } from "@/latex/blocks/block";
import { nameSet, skipBlanks } from "@/latex/scan/characters";
import { bodyOf, type Drawing, type Painter } from "../drawing";
import { editBlockOf, enterBlock } from "../runtime";
import { marksIn } from "../line-marks";
import { hideMarkersInText } from "./captioned";
import { displayOf, fieldContent, type Display } from "../widgets/display";
import { inlineField } from "../widgets/inline-field";
import { DataWidget } from "../widgets/widget";

const ITALIC = nameSet("theorem lemma proposition corollary");

/** Head and end mark stand within the text, or on a line of their own beside another block. */
abstract class TheoremPart<Data> extends DataWidget<Data> {
  constructor(
    data: Data,
    protected readonly tag: "div" | "span",
  ) {
    super(data);
  }
}

interface Head {
  title: string;
  number: string | null;
  /** Null for a proof, whose option is its title. */
  name: Display | null;
}

class TheoremHead extends TheoremPart<Head> {
  protected get classes(): string {
    return classNames("cm-theorem-head", { "cm-theorem-proof": this.data.name === null });
  }

  protected paint(root: HTMLElement, view: EditorView): void {
    const { title, number, name } = this.data;
    root.append(element("span", "cm-theorem-title", number ? `${title} ${number}` : title));
    if (name) {
      const field = inlineField(view, {
        ...fieldContent(view, name),
        placeholder: "Add a name",
        className: "cm-theorem-name-field",
        label: `${title} name`,
        commit: (typed) =>
          editBlockOf(view, root, (text, block) => setTheoremName(text, block, typed)),
      });
      const state = name.latex ? "cm-block-filled" : "cm-block-ghost";
      root.append(element("span", `cm-theorem-name ${state}`, field));
    }
    root.append(element("span", "cm-theorem-dot", "."));
  }
}

class EndOfProof extends TheoremPart<null> {
  protected get classes(): string {
    return "cm-block-qed";
  }

  protected paint(root: HTMLElement): void {
    withAttributes(root, { role: "img", "aria-label": "End of proof" }).append("∎");
  }

  protected override press(view: EditorView, block: Block): void {
    enterBlock(view, block, true);
  }
}

/** Whether a block inside this one starts on the first line of its body, and ends on the last. */
function innerBlockAtEdges({ blocks, index }: Drawing, block: Block): [boolean, boolean] {
  let atEnd = false;
  for (let next = index + 1; blocks[next]?.from < block.to; next++) {
    atEnd ||= blocks[next].to === block.bodyTo;
  }
  return [blocks.at(index + 1)?.from === block.bodyFrom, atEnd];
}

/**
 * The theorem's title and number as TeX prints them: a label's number from the last build, else
 * the count of the document as it stands, with the title that its `\newtheorem` gives.
 */
function numbered(drawing: Drawing, block: Block): { title: string; number: string | null } {
  const marked = marksIn(drawing.state, block).find(({ mark }) => mark.kind === "theorem")?.mark;
  const built = block.label && drawing.project.labels.get(block.label.text);
  return {
    title: marked?.title || blockTitle(block.name),
    number: built || marked?.number || null,
  };
}

export const paintTheorem: Painter = (drawing, block) => {
  const proof = block.base === "proof";
  const option = block.option?.text ?? "";
  const head: Head = {
    ...(proof
      ? { title: option && !option.includes("\\") ? option : blockTitle(block.name), number: null }
      : numbered(drawing, block)),
    name: proof ? null : displayOf(drawing.state, option, block.from),
  };
  const [startsWithBlock, endsWithBlock] = innerBlockAtEdges(drawing, block);
  drawing.head(block, startsWithBlock ? new TheoremHead(head, "div") : null);
  // On a line shared with the text, the head and the end mark take the markers' places.
  const { begin, end } = hideMarkersInText(drawing, block);
  if (!startsWithBlock) {
    const at = begin?.to ?? skipBlanks(drawing.text, block.bodyFrom);
    drawing.insert(at, new TheoremHead(head, "span"), -1);
  }
  const classes = classNames("cm-block-theorem", { "cm-block-italic": ITALIC.has(block.base) });
  drawing.styleLines(bodyOf(block), classes);
  if (proof && !endsWithBlock) {
    drawing.insert(end?.from ?? block.bodyTo, new EndOfProof(null, "span"), 1);
  }
  drawing.foot(block, proof && endsWithBlock ? new EndOfProof(null, "div") : null);
  return true;
};
