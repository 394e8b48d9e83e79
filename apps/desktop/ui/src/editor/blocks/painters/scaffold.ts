/** Single commands that give the document its structure. */
import type { EditorView } from "@codemirror/view";
import { classNames, element } from "@/kit/element";
import type { Block } from "@/latex/blocks/block";
import { fileSetup } from "../../context";
import { printedBibliographyTitle, referencesWidget } from "../../inline/references-block";
import type { Drawing, Painter } from "../drawing";
import { showsHeader } from "../header/visibility";
import { findDrawn, selectBlock } from "../runtime";
import { SelectableWidget } from "../widgets/widget";
import { Divider } from "./divider";

const PAGE_BREAKS: Record<string, string> = {
  newpage: "New page",
  clearpage: "New page",
  cleardoublepage: "New right-hand page",
};

class TitleWidget extends SelectableWidget<{ args: string[]; selected: boolean }> {
  override get estimatedHeight(): number {
    return 90;
  }

  protected get classes(): string {
    const { selected } = this.data;
    return classNames("cm-scaffold cm-scaffold-title", { "cm-block-selected": selected });
  }

  protected paint(root: HTMLElement): void {
    const [title, ...details] = this.data.args;
    const heading = classNames("cm-scaffold-heading", { "cm-scaffold-missing": !title });
    root.append(element("div", heading, title || "Untitled document"));
    const byline = details.filter(Boolean).join(" · ");
    if (byline) root.append(element("div", "cm-scaffold-author", byline));
  }
}

/** The marks of the document's ends and a heading's label, which nobody needs to see. */
export function isSilent({ scaffold }: Block): boolean {
  return scaffold === "begin-document" || scaffold === "end-document" || scaffold === "label";
}

/** Whether LaTeX starts a new page at the break anyway. */
function isNeedless({ blocks, index, text, project, state }: Drawing, block: Block): boolean {
  if (block.parent >= 0 && blocks[block.parent].family !== "conditional") return false;
  const isBlank = (from: number, to: number) => !/^\s*[^\s%]/m.test(text.slice(from, to));
  const isInclude = ({ from, to }: Block) => /^\s*\\include\b/.test(text.slice(from, to));
  const [before, after] = [blocks[index - 1], blocks[index + 1]] as (Block | undefined)[];
  // Of several breaks in a row the first one shows.
  const breaksBefore = before && (before.scaffold === "pagebreak" || isInclude(before));
  if (breaksBefore && isBlank(before.to, block.from)) return true;
  if (after && isInclude(after) && isBlank(block.to, after.from)) return true;
  const startsPage = project.model?.pageFiles.has(state.facet(fileSetup).path) ?? false;
  return startsPage && (isBlank(0, block.from) || isBlank(block.to, text.length));
}

function selectAt(view: EditorView, position: number): void {
  const block = findDrawn(view.state, ({ from }) => from === position);
  if (block) selectBlock(view, block);
}

function widgetOf(drawing: Drawing, block: Block) {
  const selected = drawing.covers(block);
  if (block.scaffold === "title") return new TitleWidget({ args: block.args, selected });
  if (block.scaffold === "appendix") return new Divider({ label: "Appendix", selected });
  if (block.scaffold === "pagebreak") {
    return new Divider({ label: PAGE_BREAKS[block.args[0]] ?? "Page break", selected });
  }
  const title = printedBibliographyTitle(drawing.text.slice(block.from, block.to));
  return referencesWidget(drawing.state, { title, selected, press: selectAt });
}

export const paintScaffold: Painter = (drawing, block) => {
  // Only typing or a search puts the cursor there, since the cursor rules step over these lines.
  if (isSilent(block) && drawing.holdsCursor(block)) return false;
  const hidden =
    isSilent(block) ||
    (block.scaffold === "title" && showsHeader(drawing.state)) ||
    (block.scaffold === "pagebreak" && isNeedless(drawing, block));
  if (hidden) drawing.replace(block, null);
  else drawing.replace(block, widgetOf(drawing, block), "select");
  return true;
};
