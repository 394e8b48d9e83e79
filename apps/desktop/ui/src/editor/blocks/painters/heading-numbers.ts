/** The numbers that the document gives its headings, before the headings of this file. */
import type { EditorView } from "@codemirror/view";
import { skipBlanks } from "@/latex/scan/characters";
import type { Range } from "@/latex/scan/ranges";
import { HEADING_LEVELS } from "@/latex/syntax/vocabulary";
import type { Drawing } from "../drawing";
import { marksIn } from "../line-marks";
import { placeCursor } from "../runtime";
import { InlineWidget } from "../widgets/widget";

class HeadingNumber extends InlineWidget<{ number: string; level: number }> {
  protected get classes(): string {
    const { level } = this.data;
    return `cm-rendered-heading cm-rendered-heading-${level} cm-heading-number`;
  }

  protected paint(root: HTMLElement): void {
    root.setAttribute("aria-hidden", "true");
    root.append(this.data.number);
  }

  protected override pressed(view: EditorView, root: HTMLElement): void {
    placeCursor(view, view.posAtDOM(root));
  }
}

/** Puts its number before each numbered heading of `range` that starts its line and is drawn. */
export function drawHeadingNumbers(drawing: Drawing, range: Range): void {
  const { text } = drawing;
  for (const { from, mark } of marksIn(drawing.state, range)) {
    const level = HEADING_LEVELS.get(mark.command);
    if (mark.kind !== "heading" || !mark.number || level === undefined) continue;
    const command = skipBlanks(text, from);
    // The line starts with the command, or with a name that a `\let` gave it.
    const name = /\\([a-zA-Z@]+)/y;
    name.lastIndex = command;
    const written = name.exec(text)?.[1];
    if (written !== mark.command && drawing.project.aliases?.get(written ?? "") !== mark.command)
      continue;
    // Blocks mode shows a heading under the cursor as its source, which the number would precede.
    const heading = { from: command, to: drawing.state.doc.lineAt(command).to };
    if (!drawing.visualMode && drawing.touches(heading)) continue;
    drawing.insertIntoText(command, new HeadingNumber({ number: mark.number, level }));
  }
}
