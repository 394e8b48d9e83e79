// The labels of a block that references elsewhere still name, which a conversion must keep.

import { splitList } from "../scan/lists";
import { Scanner } from "../scan/scanner";
import { blankInert } from "../scan/verbatim";
import { REFERENCE_COMMANDS } from "../syntax/vocabulary";

const LABEL = /\\label\s*\{([^{}]*)\}/g;

/** The names of the uncommented `\label`s in `source`. */
export function labelsIn(source: string): string[] {
  return [...blankInert(source).matchAll(LABEL)].map((match) => match[1].trim());
}

/** Those of `labels` that a `\ref`, `\eqref` or the like in one of `texts` names, once each. */
export function referredLabels(labels: readonly string[], texts: readonly string[]): string[] {
  const wanted = new Set(labels);
  const found = new Set<string>();
  for (const text of texts) {
    const scanner = new Scanner(text, { code: blankInert(text) });
    for (const command of scanner.commands(REFERENCE_COMMANDS, "m")) {
      for (const label of splitList(command.args[0].code)) if (wanted.has(label)) found.add(label);
    }
  }
  return labels.filter((label) => found.has(label));
}
