import { inlineInclude } from "../outline/inline-file";
import { scanFile } from "../outline/file-scan";
import { resolveInclude } from "../outline/include-target";
import { findBeginDocument } from "../scan/document";

/** Files that read each other in a circle end at the first one read again; this ends a chain. */
const MOST_INPUTS = 64;

/** The text of a project file; null for one that can't be read. */
export type ReadFile = (path: string) => Promise<string | null>;

/**
 * The main file `root`'s text with every `\input` of its preamble replaced by the text of the
 * file it names, and the inputs of that file read in turn, as TeX reads them before the document
 * starts. Commented-out inputs, targets made of macros and files that can't be read stay as
 * written; the document's body is left as it is.
 */
export function withPreambleInputs(text: string, root: string, read: ReadFile): Promise<string> {
  return readInputs(text, root, read, { chain: [root], budget: MOST_INPUTS });
}

async function readInputs(
  text: string,
  root: string,
  read: ReadFile,
  reading: { chain: string[]; budget: number },
): Promise<string> {
  const preamble = text.slice(0, findBeginDocument(text)?.from ?? text.length);
  const inputs = scanFile(preamble).includes.filter(
    ({ command, target }) => command === "input" && !target.includes("\\"),
  );
  let result = "";
  let copied = 0;
  for (const include of inputs) {
    const path = resolveInclude(include.target, root);
    if (path === null || reading.chain.includes(path) || reading.budget <= 0) continue;
    reading.budget--;
    const included = await read(path);
    if (included === null) continue;
    reading.chain.push(path);
    const inner = await readInputs(included, root, read, reading);
    reading.chain.pop();
    const change = inlineInclude(text, include, inner);
    result += text.slice(copied, change.from) + change.insert;
    copied = change.to;
  }
  return result + text.slice(copied);
}
