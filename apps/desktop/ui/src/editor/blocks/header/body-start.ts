import type { EditorState } from "@codemirror/state";
import { preambleState } from "./visibility";

/**
 * Where the body's text begins: past `\begin{document}`, a `\maketitle` and blank lines, which
 * the header stands for, so that the cursor does not bring their source back. An empty body
 * keeps a blank line for the cursor, never the start of `\end{document}`.
 */
export function bodyStart(state: EditorState): number {
  const { end } = state.field(preambleState);
  const rest = state.sliceDoc(end, end + 400);
  const head = /^\\begin\{document\}[ \t]*\n/.exec(rest);
  if (!head) return end;
  let at = head[0].length;
  let blank: number | null = null;
  for (let line; (line = /^[ \t]*(\\maketitle(?![a-zA-Z])[ \t]*)?\n/.exec(rest.slice(at)));) {
    if (!line[1]) blank = at;
    at += line[0].length;
  }
  // A body of nothing but its reference list starts on the blank line before that.
  const ends =
    /^[ \t]*(?:\\end\{document\}|\\(?:bibliography(?:style)?|printbibliography)(?![a-zA-Z])|$)/.test(
      rest.slice(at),
    );
  return end + (ends ? (blank ?? head[0].length - 1) : at);
}
