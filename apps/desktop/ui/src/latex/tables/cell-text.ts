/** Text made fit for a table cell. */
import { trimText } from "../scan/characters";
import { balanceBraces } from "../scan/groups";
import { escapeText as escapeSpecials } from "../scan/plain-text";

/**
 * A text as a cell's content: `&`, `%` and `#` escaped, a row end turned into `\newline`, all on
 * one line. Between `\begin` and its `\end` both stay, since a nested tabular or matrix needs them.
 */
export function normaliseCellText(text: string): string {
  const source = text.replace(/\r\n?/g, "\n");
  let result = "";
  let depth = 0;
  let environments = 0;
  for (let position = 0; position < source.length; position++) {
    const character = source[position];
    if (character === "\\") {
      const word = /^\\([a-zA-Z@]+)/.exec(source.slice(position, position + 40));
      if (word && (word[1] === "begin" || word[1] === "end")) {
        environments = Math.max(0, environments + (word[1] === "begin" ? 1 : -1));
        result += word[0];
        position += word[0].length - 1;
        continue;
      }
      if (source[position + 1] === "\\" && depth === 0 && environments === 0) {
        let after = position + 2;
        const option = /^\s*\[[^\]]*\]/.exec(source.slice(after));
        if (option) after += option[0].length;
        result += "\\newline ";
        position = after - 1;
        continue;
      }
      result += source.slice(position, position + 2);
      position++;
      continue;
    }
    if (character === "{") depth++;
    else if (character === "}") depth = Math.max(0, depth - 1);
    if ((character === "&" && environments === 0) || character === "%" || character === "#") {
      result += `\\${character}`;
    } else if (character === "\n" || character === "\t") result += " ";
    else result += character;
  }
  result = result.replace(/\\newline\s+$/, "\\newline").replace(/ {2,}/g, " ");
  return balanceBraces(trimText(result));
}

/** Plain text made safe for LaTeX, on one line. */
export function escapeText(text: string): string {
  return escapeSpecials(text.replace(/\s+/g, " ").trim());
}
