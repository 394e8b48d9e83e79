/**
 * The keys a document cites in the order TeX meets them: the main file with every `\input`,
 * `\include` and `\subfile` read where it stands. Numbered styles number their list by it.
 */
import { resolveInclude } from "../outline/include-target";
import { splitList } from "../scan/lists";
import { Scanner } from "../scan/scanner";
import { blankInert } from "../scan/verbatim";
import { CITATION_COMMANDS } from "../syntax/vocabulary";
import { TEXTUAL_COMMANDS } from "./in-text";

const LISTING_COMMANDS = [...CITATION_COMMANDS, ...TEXTUAL_COMMANDS, "nocite"];
const INPUT_COMMANDS = ["input", "include", "subfile"];

/** A citation's keys, or a file read in its place. */
export interface Mention {
  from: number;
  keys?: string[];
  file?: string;
}

/** What one file cites and brings in, in order; targets are resolved from the main file `root`. */
export function mentionsIn(text: string, root: string): Mention[] {
  const scanner = new Scanner(text, { code: blankInert(text) });
  const cites = [...scanner.commands(LISTING_COMMANDS, "oom")].map(({ from, args }) => ({
    from,
    keys: splitList(args[0].code),
  }));
  // A target made of macros is TeX's to expand; it is read as no file.
  const inputs = [...scanner.commands(INPUT_COMMANDS, "om")]
    .filter(({ args }) => !args[0].code.includes("\\"))
    .flatMap(({ from, args }) => {
      const file = resolveInclude(args[0].code, root);
      return file === null ? [] : [{ from, file }];
    });
  return [...cites, ...inputs].sort((a, b) => a.from - b.from);
}

/** More files than any document reads: a file brought in twice by each of many is read once more each time. */
const MOST_READINGS = 2000;

/**
 * The keys cited from `root` on, in document order, each as often as it is cited. `mentions`
 * gives a file's mentions (`mentionsIn` its present text), or null for a file that isn't there;
 * a file that includes itself, at any depth, is read once on that road.
 */
export function citationsInOrder(
  root: string,
  mentions: (path: string) => readonly Mention[] | null,
): string[] {
  const keys: string[] = [];
  const reading = new Set<string>();
  let readings = 0;
  const visit = (path: string) => {
    const found = reading.has(path) || readings >= MOST_READINGS ? null : mentions(path);
    if (found === null) return;
    readings++;
    reading.add(path);
    for (const mention of found) {
      if (mention.keys) keys.push(...mention.keys);
      else if (mention.file) visit(mention.file);
    }
    reading.delete(path);
  };
  visit(root);
  return keys;
}
