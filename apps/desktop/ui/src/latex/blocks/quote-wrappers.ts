import type { Range } from "../scan/ranges";
import { Scanner } from "../scan/scanner";
import type { Block } from "./block";
import { ownLine } from "./source-lines";

/** The lines of a quote that only shape it: an `\hspace`, and the two ends of a `\parbox`. */
export function quoteWrappers(text: string, { bodyFrom, bodyTo }: Block): Range[] {
  const body = text.slice(bodyFrom, bodyTo);
  if (!/\\hspace|\\parbox/.test(body)) return [];
  const scanner = new Scanner(body);
  const lines = [...scanner.commands("hspace", "m")].flatMap((space) => ownLine(body, space) ?? []);
  for (const { from, args } of scanner.commands("parbox", "omm")) {
    const opening = ownLine(body, { from, to: args[1].contentFrom });
    const closing = ownLine(body, { from: args[1].contentTo, to: args[1].to });
    if (opening && closing) lines.push(opening, closing);
  }
  const holdsText = lines.length < body.split("\n").length;
  return holdsText
    ? lines.map(({ from, to }) => ({ from: from + bodyFrom, to: to + bodyFrom }))
    : [];
}
