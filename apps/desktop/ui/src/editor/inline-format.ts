/** The format actions on the focused editor: bold, italic and the like, and inline math. */
import type { Command } from "@codemirror/view";
import type { FormatEdit } from "@/latex/format/inline-format";
import {
  type Format,
  formatNeeds,
  toggleFormat,
  toggleInlineMath,
} from "@/latex/format/inline-format";
import type { Range } from "@/latex/scan/ranges";
import { dispatchWithNeeds } from "./preamble-needs";
import { documentText } from "./source/syntax";

function applying(edit: (text: string, selection: Range) => FormatEdit, format?: Format): Command {
  return (view) => {
    if (view.state.readOnly) return false;
    const { from, to } = view.state.selection.main;
    const { changes, selection } = edit(documentText(view.state), { from, to });
    dispatchWithNeeds(
      view,
      {
        changes,
        selection: { anchor: selection.from, head: selection.to },
        userEvent: "input.format",
        scrollIntoView: true,
      },
      format ? formatNeeds(format) : {},
    );
    return true;
  };
}

/** Puts the format on the selection, or takes it off where it is there already. */
export function toggleFormatCommand(format: Format): Command {
  return applying((text, selection) => toggleFormat(text, selection, format), format);
}

/** Makes the selection a formula, or the formula around it text again. */
export const toggleInlineMathCommand: Command = applying(toggleInlineMath);
