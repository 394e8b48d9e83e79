import { toggleFormatCommand, toggleInlineMathCommand } from "@/editor/inline-format";
import type { App } from "../app.svelte";

/** The Format actions: commands around the selection, and inline math. */
export default function formatting({ actions }: App): void {
  actions.addForProject({
    bold: { run: ({ editor }) => editor.run(toggleFormatCommand("textbf")) },
    italic: { run: ({ editor }) => editor.run(toggleFormatCommand("emph")) },
    underline: { run: ({ editor }) => editor.run(toggleFormatCommand("underline")) },
    strikethrough: { run: ({ editor }) => editor.run(toggleFormatCommand("sout")) },
    "inline-code": { run: ({ editor }) => editor.run(toggleFormatCommand("texttt")) },
    "inline-math": { run: ({ editor }) => editor.run(toggleInlineMathCommand) },
  });
}
