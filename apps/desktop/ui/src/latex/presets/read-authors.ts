import { applyChanges } from "../scan/changes";
import { collapseSpace } from "../scan/characters";
import { stripComments } from "../scan/comments";
import { unbrace } from "../scan/groups";
import { readKeyValues, splitList } from "../scan/lists";
import type { Range } from "../scan/ranges";
import { type Command, findCommands, type Scanner } from "../scan/scanner";
import { withoutNotes } from "../title-text";
import type { Author } from "./meta";

export const AND = /\\and(?![a-zA-Z])/y;

const LINE_BREAK = /\\\\(?:\[[^[\]]*\])?/y;
const WRAPPED_EMAIL = /^\\(?:texttt|url)\{(.*)\}$|^\\href\{mailto:([^{}]*)\}\{.*\}$/;
const EMAIL = /^[^\s@{}]+@[^\s@{}]+$/;

const argumentText = (command: Command) => collapseSpace(stripComments(command.args[0].text));

/** The bare address that a line consists of; null for any other line. */
function emailOf(line: string): string | null {
  const wrapped = WRAPPED_EMAIL.exec(line);
  const address = (wrapped?.slice(1).join("") ?? line).replace(/\\([_&%#$])/g, "$1");
  return EMAIL.test(address) ? address : null;
}

/** IEEE's author blocks as ordinary lines, which every class can print. */
function withoutAuthorBlocks(latex: string): string {
  const blocks = findCommands(latex, ["IEEEauthorblockN", "IEEEauthorblockA"], "m");
  const asLines = blocks.map(({ from, to, args }) => ({ from, to, insert: `${args[0].text}\\\\` }));
  return applyChanges(latex, asLines);
}

function readAuthor(latex: string): Author {
  const [name = "", ...lines] = splitList(latex, LINE_BREAK);
  const mail = lines.findIndex((line) => emailOf(line) !== null);
  return {
    name,
    affiliation: lines.filter((_, index) => index !== mail).join(", "),
    email: emailOf(lines[mail] ?? "") ?? "",
  };
}

/** The authors that one `\author` command names. */
export function readAuthors(command: Command): Author[] {
  const latex = withoutAuthorBlocks(withoutNotes(argumentText(command)));
  return splitList(latex, AND).map(readAuthor);
}

/** An address is plain text, or fields such as `organization={…}, city={…}`. */
function addressText(command: Command): string {
  const text = argumentText(command);
  const fields = readKeyValues(text);
  if (fields.some((field) => field.value === null)) return text;
  const values = fields.map((field) => unbrace(field.value ?? ""));
  return values.filter(Boolean).join(", ");
}

/** The authors of a `frontmatter`, whose addresses stand in commands of their own. */
export function readFrontMatterAuthors(scanner: Scanner, within: Range): Author[] {
  const marked: { author: Author; marks: string[] }[] = [];
  for (const command of scanner.commands(
    ["author", "ead", "affiliation", "address"],
    "om",
    within,
  )) {
    const marks = splitList(command.options[0]?.code ?? "");
    const last = marked.at(-1)?.author;
    if (command.name === "author") {
      marked.push(...readAuthors(command).map((author) => ({ author, marks })));
    } else if (command.name === "ead") {
      if (last && !marks.includes("url")) last.email ||= emailOf(argumentText(command)) ?? "";
    } else {
      for (const { author, marks: own } of marked) {
        const belongs = marks.length > 0 ? own.includes(marks[0]) : !author.affiliation;
        if (belongs) author.affiliation += (author.affiliation && "; ") + addressText(command);
      }
    }
  }
  return marked.map(({ author }) => author);
}
