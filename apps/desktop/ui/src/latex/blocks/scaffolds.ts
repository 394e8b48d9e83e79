// Single commands that give a document its structure, such as `\maketitle` or `\newpage`.

import { findBeginDocument } from "../scan/document";
import { endsLine, lineAt, lineEnd } from "../scan/lines";
import { readKeyValues, valueOf } from "../scan/lists";
import type { Range } from "../scan/ranges";
import { type Command, Scanner, type Shape } from "../scan/scanner";
import { HEADING_LEVELS } from "../syntax/vocabulary";
import { titleLineText } from "../title-text";
import { type Block, newBlock, type ScaffoldKind } from "./block";
import { ownLine, ownLines, uncommented } from "./source-lines";
import { BEGIN_DOCUMENT, type Construct, END_DOCUMENT } from "./structure";

const SCAFFOLDS = new Map<string, { kind: ScaffoldKind; shape?: Shape }>(
  Object.entries({
    maketitle: { kind: "title" },
    tableofcontents: { kind: "contents" },
    listoffigures: { kind: "figures" },
    listoftables: { kind: "tables" },
    lstlistoflistings: { kind: "listings" },
    printnomenclature: { kind: "symbols", shape: "o" },
    newpage: { kind: "pagebreak" },
    clearpage: { kind: "pagebreak" },
    cleardoublepage: { kind: "pagebreak" },
    pagebreak: { kind: "pagebreak", shape: "o" },
    appendix: { kind: "appendix" },
    bibliographystyle: { kind: "bibliography", shape: "m" },
    bibliography: { kind: "bibliography", shape: "m" },
    printbibliography: { kind: "bibliography", shape: "o" },
    input: { kind: "include", shape: "m" },
    include: { kind: "include", shape: "m" },
    subfile: { kind: "include", shape: "m" },
    label: { kind: "label", shape: "m" },
    includepdf: { kind: "pdf", shape: "om" },
    [BEGIN_DOCUMENT]: { kind: "begin-document" },
    [END_DOCUMENT]: { kind: "end-document" },
  }),
);

export const SCAFFOLD_COMMANDS = [...SCAFFOLDS.keys()].filter((name) => /^\w+$/.test(name));

const LONGEST_INCLUDEPDF = 4000;

/** The arguments of a title scaffold, and the end of the text that they are read from. */
export function readTitle(scanner: Scanner): { args: string[]; reach: number } {
  const begin = findBeginDocument(scanner);
  const preamble = { from: 0, to: begin?.from ?? scanner.text.length };
  let reach = begin?.to ?? preamble.to;
  const read = (name: string, missing: string) => {
    const command = scanner.first(name, "om", preamble);
    reach = Math.max(reach, command?.to ?? 0);
    const latex = command?.args[0].code ?? missing;
    return titleLineText(latex.replace(/\\today(?![a-zA-Z])/g, "Today"));
  };
  return { args: [read("title", ""), read("author", ""), read("date", "\\today")], reach };
}

function followsHeading(text: string, line: Range): boolean {
  if (line.from === 0) return false;
  const above = lineAt(text, line.from - 1);
  const code = uncommented(text.slice(above.from, above.to));
  return (
    new Scanner(code).first(HEADING_LEVELS.keys(), "om", { from: 0, to: 1 })?.to === code.length
  );
}

function scaffold(kind: ScaffoldKind, lines: Range, args: string[] = []): Block {
  return { ...newBlock("scaffold", kind, lines), scaffold: kind, simple: true, args };
}

/** `\bibliographystyle` takes a `\bibliography` on the next line in with it. */
function bibliographyScaffold(text: string, name: string, argument: string, line: Range): Block {
  if (name !== "bibliographystyle") return scaffold("bibliography", line, ["", argument]);
  const to = lineEnd(text, line.to + 1);
  const file = /^\\bibliography\s*\{([^{}]*)\}$/.exec(uncommented(text.slice(line.to + 1, to)));
  const lines = file ? { from: line.from, to } : line;
  return scaffold("bibliography", lines, [argument, file?.[1].trim() ?? ""]);
}

function pdfScaffold(text: string, command: Command): Block | null {
  const lines = command.to - command.from <= LONGEST_INCLUDEPDF && ownLines(text, command);
  if (!lines) return null;
  const pages = valueOf(readKeyValues(command.options[0]?.code ?? ""), "pages") ?? "";
  return scaffold("pdf", lines, [command.args[0].code.trim(), pages.trim()]);
}

/** Reads the scaffolds of one text. */
export class ScaffoldReader {
  private title?: string[];

  constructor(
    private readonly scanner: Scanner,
    /** The arguments of a title scaffold, when another text than the scanner's holds them. */
    private readonly titleOf = () => readTitle(scanner).args,
  ) {}

  read(start: Construct): Block | null {
    const { scanner } = this;
    const { text } = scanner;
    const entry = SCAFFOLDS.get(start.name);
    if (!entry) return null;
    // A bracket on the next line is text, not this command's option.
    const shape = entry.shape === "o" && endsLine(text, start.to) ? "" : (entry.shape ?? "");
    const command = scanner.command(start, shape);
    if (!command || command.star) return null;
    if (entry.kind === "pdf") return pdfScaffold(text, command);
    const line = ownLine(text, command);
    return line && this.onLine(entry.kind, command, line);
  }

  private onLine(kind: ScaffoldKind, command: Command, line: Range): Block | null {
    const { text } = this.scanner;
    const args = command.args.map((argument) => argument.text.trim());
    switch (kind) {
      case "title":
        return scaffold(kind, line, (this.title ??= this.titleOf()));
      case "pagebreak":
        return /^\d$/.test(command.options[0]?.text ?? "0")
          ? scaffold(kind, line, [command.name])
          : null;
      case "bibliography":
        return bibliographyScaffold(text, command.name, args.at(0) ?? "", line);
      case "label":
        return followsHeading(text, line)
          ? { ...scaffold(kind, line, args), anchor: line.from - 1 }
          : null;
      default:
        return scaffold(kind, line, args);
    }
  }
}
