import { nameSet } from "../scan/characters";
import { findClose } from "../scan/groups";
import { findInert, VERBATIM_ENVIRONMENTS, type Verbatim } from "../scan/verbatim";
import { stripComments } from "../scan/comments";
import { LISTING_COMMAND } from "./numbered-commands";

const UNREAD_ENVIRONMENTS = new Set([
  ...VERBATIM_ENVIRONMENTS,
  ...nameSet("filecontents tikzpicture"),
]);

function listingOptions(text: string, { contentFrom, contentTo }: Verbatim): string {
  const content = text.slice(contentFrom, contentTo);
  const open = content.search(/[^ \t]/);
  const close = content[open] === "[" ? findClose(content, open, "]", { skipComments: true }) : -1;
  return close < 0 ? "[]" : stripComments(content.slice(open, close + 1)).replaceAll("\n", " ");
}

/**
 * The text that the interpreter reads: no comments, verbatim material or pictures, and a command
 * with its options for each listing. Every line keeps its number.
 */
export function prepare(text: string): string {
  let code = "";
  let copied = 0;
  for (const inert of findInert(text, UNREAD_ENVIRONMENTS)) {
    code += text.slice(copied, inert.from);
    copied = inert.to;
    if (!("name" in inert)) continue;
    if (inert.name === "lstlisting") code += `\\${LISTING_COMMAND}${listingOptions(text, inert)}`;
    code += `{}${text.slice(inert.from, inert.to).replace(/[^\n]+/g, "")}`;
  }
  return code + text.slice(copied);
}
