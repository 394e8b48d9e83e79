import type { Definition, Definitions } from "../readers/definitions";
import { applyChanges, type Change, removeWithLine } from "../scan/changes";
import { findDefinitions } from "../scan/definitions";
import { findBeginDocument } from "../scan/document";
import { endsLine, lineEnd, lineStart } from "../scan/lines";
import { readKeyValues, valueOf } from "../scan/lists";
import { blankRanges, type Range } from "../scan/ranges";
import { type Command, Scanner } from "../scan/scanner";
import type { TitleField } from "./field-text";

const COMMANDS: Record<TitleField, string> = { title: "title", authors: "author", date: "date" };
const PDF_KEYS: Partial<Record<TitleField, string>> = { title: "pdftitle", authors: "pdfauthor" };
const LONGEST_MACRO_CHAIN = 4;

export const TITLE_FIELDS = Object.keys(COMMANDS) as TitleField[];

function macroNamedBy(latex: string, definitions: Definitions): Definition | null {
  const definition = definitions.get(/^\\([a-zA-Z@]+)(?:\{\})?$/.exec(latex.trim())?.[1] ?? "");
  return definition?.arity === 0 ? definition : null;
}

/** The `\title`, `\author` and `\date` in the preamble of a text. */
export class TitleCommands {
  readonly preamble: Scanner;
  readonly beginDocument: Range | null;
  readonly whole: Scanner;

  constructor(readonly text: string) {
    this.whole = new Scanner(text);
    this.beginDocument = findBeginDocument(this.whole);
    const source = new Scanner(text.slice(0, this.beginDocument?.from));
    // A command inside a definition is only mentioned there.
    const code = blankRanges(source.code, findDefinitions(source));
    this.preamble = new Scanner(source.text, { code });
  }

  find(field: TitleField): Command | null {
    return this.preamble.first(COMMANDS[field], "om");
  }

  value(field: TitleField): string | undefined {
    return this.find(field)?.args[0].text;
  }

  makesTitle(): boolean {
    const body = { from: this.preamble.text.length, to: this.text.length };
    return this.whole.first("maketitle", "", body) !== null;
  }

  /** The macro that holds the field's text, when the field is nothing but a macro. */
  macroOf(field: TitleField, definitions: Definitions): Definition | null {
    let holder = macroNamedBy(this.value(field) ?? this.pdfValue(field), definitions);
    for (let level = 1; holder && level < LONGEST_MACRO_CHAIN; level++) {
      holder = macroNamedBy(holder.body, definitions) ?? holder;
    }
    return holder;
  }

  /** The text with the field's command saying `latex`, or without the command for null. */
  set(field: TitleField, latex: string | null): string {
    const command = this.find(field);
    if (!command) return latex === null ? this.text : this.add(field, latex);
    const removal = removeWithLine(this.text, command);
    const alone = removal.to > command.to || removal.from < command.from;
    const { contentFrom: from, contentTo: to } = command.args[0];
    const change = latex === null && alone ? removal : { from, to, insert: latex ?? "" };
    return applyChanges(this.text, [change]);
  }

  /** The text with a `\maketitle` when it has a title that nothing prints. */
  withMaketitle(): string {
    const { text, beginDocument: begin } = this;
    if (!begin || !this.find("title") || this.makesTitle()) return text;
    const change = endsLine(text, begin.to)
      ? { from: lineEnd(text, begin.to), insert: "\n\\maketitle" }
      : { from: begin.to, insert: "\n\\maketitle\n" };
    return applyChanges(text, [change]);
  }

  private pdfValue(field: TitleField): string {
    const settings = [...this.preamble.commands("hypersetup", "m")];
    const entries = settings.flatMap((command) => readKeyValues(command.args[0].code));
    return valueOf(entries, PDF_KEYS[field] ?? "") ?? "";
  }

  private add(field: TitleField, latex: string): string {
    return applyChanges(this.text, [this.placeLine(field, `\\${COMMANDS[field]}{${latex}}`)]);
  }

  /** Keeps the order title, author, date. */
  private placeLine(field: TitleField, line: string): Change {
    const { text } = this;
    const present = (fields: TitleField[]) => fields.flatMap((other) => this.find(other) ?? []);
    const place = TITLE_FIELDS.indexOf(field);
    const earlier = present(TITLE_FIELDS.slice(0, place)).at(-1);
    if (earlier) {
      const from = Math.min(lineEnd(text, earlier.to), this.preamble.text.length);
      return { from, insert: `\n${line}` };
    }
    const later = present(TITLE_FIELDS.slice(place + 1)).map((command) => command.from);
    const next = later.length > 0 ? Math.min(...later) : (this.beginDocument?.from ?? 0);
    return { from: lineStart(text, next), insert: `${line}\n` };
  }
}
