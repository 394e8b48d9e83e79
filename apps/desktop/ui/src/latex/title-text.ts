import { composeAccents } from "./scan/accents";
import { applyChanges } from "./scan/changes";
import { stripComments } from "./scan/comments";
import { plainText } from "./scan/plain-text";
import { findCommands } from "./scan/scanner";

/** A title or author without its footnotes and the marks that point to them. */
export function withoutNotes(latex: string): string {
  const notes = findCommands(latex, ["thanks", "footnote", "corref", "fnref"], "om");
  return applyChanges(latex, notes);
}

/**
 * A title, a list of authors or a date as one line of plain text; `expand` gives the text that the
 * document's macros in it print.
 */
export function titleLineText(latex: string, expand = (code: string) => code): string {
  const code = withoutNotes(stripComments(latex));
  const listed = code.replace(/\\\\(?:\[[^[\]]*\])?|\\and(?![a-zA-Z])/g, ", ");
  return plainText(composeAccents(expand(listed)))
    .replace(/(?: ?,)+/g, ",")
    .replace(/^, ?|,$/g, "");
}
