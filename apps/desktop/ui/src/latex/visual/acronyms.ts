import { composeAccents } from "../scan/accents";
import { lineNumbers } from "../scan/lines";
import { readKeyValues, valueOf } from "../scan/lists";
import { plainText } from "../scan/plain-text";
import { scannerOf, type Command, type Scanner } from "../scan/scanner";

export interface AcronymDefinition {
  short: string;
  long: string;
  path: string;
  line: number;
}

export interface AcronymForm {
  /** `auto` is full on the first use and short afterwards. */
  form: "auto" | "short" | "long" | "full";
  plural: boolean;
  capital: boolean;
}

const COMMANDS: Record<AcronymForm["form"], { singular: string; plural: string }> = {
  auto: { singular: "ac gls", plural: "acp glspl" },
  short: { singular: "acs acrshort glsxtrshort", plural: "acsp acrshortpl glsxtrshortpl" },
  long: { singular: "acl acrlong glsxtrlong", plural: "aclp acrlongpl glsxtrlongpl" },
  full: { singular: "acf acrfull glsxtrfull", plural: "acfp acrfullpl glsxtrfullpl" },
};

function capitalised(text: string): string {
  return text.charAt(0).toUpperCase() + text.slice(1);
}

const FORMS = new Map<string, AcronymForm>();
for (const form of Object.keys(COMMANDS) as AcronymForm["form"][]) {
  for (const plural of [false, true]) {
    for (const name of COMMANDS[form][plural ? "plural" : "singular"].split(" ")) {
      FORMS.set(name, { form, plural, capital: false }).set(capitalised(name), {
        form,
        plural,
        capital: true,
      });
    }
  }
}

/** The commands that print an acronym, such as `\ac` and `\Glspl`. */
export const ACRONYM_COMMANDS: ReadonlySet<string> = new Set(FORMS.keys());

/** The form that a command such as `\Acp` asks for; null for any other command. */
export function acronymForm(command: string): AcronymForm | null {
  return FORMS.get(command) ?? null;
}

export function acronymText(
  definition: Pick<AcronymDefinition, "short" | "long">,
  use: AcronymForm,
  first: boolean,
): string {
  const ending = use.plural ? "s" : "";
  const short = definition.short + ending;
  const long = definition.long + ending;
  const full = `${long} (${short})`;
  const text = { auto: first ? full : short, short, long, full }[use.form];
  return use.capital ? capitalised(text) : text;
}

/** The text as it reads, with its ties kept as no-break spaces. */
export function acronymPlainText(latex: string): string {
  return composeAccents(latex).split("~").map(plainText).join("\u00a0");
}

const SHAPES = new Map([
  ["newacronym", "ommm"],
  ["DeclareAcronym", "mm"],
  ["acro", "mom"],
  ["acrodef", "mom"],
]);
const LONGEST_DEFINITION = 2000;
/** Any of the defining commands, wherever it stands, in a comment too. */
const ANY_DEFINITION = new RegExp(String.raw`\\(?:${[...SHAPES.keys()].join("|")})(?![a-zA-Z@])`);

function writtenForms({
  name,
  args,
  options,
}: Command): [short: string | null, long: string | null] {
  if (name === "newacronym") return [args[1].code, args[2].code];
  if (name !== "DeclareAcronym") return [(options[0] ?? args[0]).code, args[1].code];
  const entries = readKeyValues(args[1].code);
  return [valueOf(entries, "short"), valueOf(entries, "long")];
}

/** The acronyms that a file defines, by key. */
export function acronymDefinitions(
  source: string | Scanner,
  path: string,
): Map<string, AcronymDefinition> {
  // Most files define none, and a search of the text as written tells them apart at once: their
  // comments needn't be blanked, which for a long file costs more than the text's length would.
  if (typeof source === "string" && !ANY_DEFINITION.test(source)) return new Map();
  const scanner = scannerOf(source);
  const lineAt = lineNumbers(scanner.text);
  const definitions = new Map<string, AcronymDefinition>();
  for (const start of scanner.commands(SHAPES.keys())) {
    const command = scanner.command(start, SHAPES.get(start.name) ?? "");
    if (!command || command.to - start.to > LONGEST_DEFINITION) continue;
    const [short, long] = writtenForms(command);
    if (short === null || long === null) continue;
    const definition = {
      short: acronymPlainText(short),
      long: acronymPlainText(long),
      path,
      line: lineAt(start.from),
    };
    definitions.set(command.args[0].code.trim(), definition);
  }
  return definitions;
}
