import { inlineInclude } from "../outline/inline-file";
import { scanFile } from "../outline/file-scan";
import { resolveInclude } from "../outline/include-target";
import { applyChanges, type Change } from "../scan/changes";
import { findBeginDocument } from "../scan/document";

/** More files than any preamble reads; a file brought in many times over is read no more after it. */
const MOST_INPUTS = 64;

/** The text of a project file; null for one that can't be read. */
export type ReadFile = (path: string) => string | null;

/**
 * The main file `root`'s text with every `\input` of its preamble replaced by the text of the
 * file it names, and the inputs of that file read in turn, as TeX reads them before the document
 * starts. Commented-out inputs, targets made of macros and files that can't be read stay as
 * written; the document's body is left as it is.
 */
export function withPreambleInputs(text: string, root: string, read: ReadFile): string {
  return readInputs(text, root, read, { chain: [root], budget: MOST_INPUTS });
}

function readInputs(
  text: string,
  root: string,
  read: ReadFile,
  reading: { chain: string[]; budget: number },
): string {
  const preamble = text.slice(0, findBeginDocument(text)?.from ?? text.length);
  const inputs = scanFile(preamble).includes.filter(
    ({ command, target }) => command === "input" && !target.includes("\\"),
  );
  const changes: Change[] = [];
  for (const include of inputs) {
    const path = resolveInclude(include.target, root);
    if (path === null || reading.chain.includes(path) || reading.budget <= 0) continue;
    reading.budget--;
    const included = read(path);
    if (included === null) continue;
    reading.chain.push(path);
    const inner = readInputs(included, root, read, reading);
    reading.chain.pop();
    changes.push(inlineInclude(text, include, inner));
  }
  return applyChanges(text, changes);
}
