import { listingHead } from "../listings/head";
import { unbrace } from "../scan/groups";
import { endsLine, lineAt, lineEnd, startsLine } from "../scan/lines";
import type { KeyValue } from "../scan/lists";
import { Scanner } from "../scan/scanner";
import { type Block, framedBlock, type Span } from "./block";
import { countLines, ownLine } from "./source-lines";
import type { Construct } from "./structure";

function valueSpan(entries: readonly KeyValue[], key: string): Span | null {
  const entry = entries.findLast((candidate) => candidate.key === key);
  if (!entry || entry.value === null) return null;
  const text = unbrace(entry.value);
  const to = text === entry.value ? entry.to : entry.to - 1;
  return { from: to - text.length, to, text };
}

function asListing(text: string, node: Construct, block: Block): Block | null {
  const head = listingHead(text.slice(node.from, block.beginTo), node.from);
  if (!head || !endsLine(text, head.headEnd)) return null;
  const { options, entries } = head;
  return {
    ...block,
    option: options && { from: options.from + 1, to: options.to - 1, text: options.text },
    label: valueSpan(entries, "label"),
    caption: valueSpan(entries, "caption"),
    args: [head.language ?? "", head.numbers ? "numbers" : ""],
  };
}

function holdsOnlyArguments(restOfLine: string): boolean {
  const line = new Scanner(restOfLine);
  let position = 0;
  for (;;) {
    const argument = line.option(position) ?? line.group(position);
    if (!argument) return endsLine(restOfLine, position);
    position = argument.to;
  }
}

/** The code or comment block of a verbatim environment that has its lines to itself. */
export function readVerbatimBlock(text: string, node: Construct): Block | null {
  const closed = node.contentTo < node.to && text.startsWith("\\begin", node.from);
  if (!closed || !startsLine(text, node.from)) return null;
  const name = text.slice(node.from + "\\begin{".length, node.contentFrom - 1);
  const last = ownLine(text, { from: node.contentTo, to: node.to });
  const family = name === "comment" ? "comment" : "code";
  const block = last && framedBlock(family, name, lineAt(text, node.from), last);
  if (!block) return null;
  if (name === "lstlisting") return asListing(text, node, block);
  if (family === "comment") {
    const lines = countLines(text, { from: block.bodyFrom, to: block.bodyTo });
    return endsLine(text, node.contentFrom) ? { ...block, simple: true, args: [`${lines}`] } : null;
  }
  const rest = text.slice(node.contentFrom, lineEnd(text, node.contentFrom));
  return holdsOnlyArguments(rest) ? { ...block, args: ["", ""] } : null;
}
