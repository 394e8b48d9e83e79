import { readKeyValues, valueOf } from "../scan/lists";
import { Scanner, scannerOf, type Command, type ControlSequence } from "../scan/scanner";
import { UNIT_COMMANDS } from "./group-counts";
import { formatNumber, THIN, TIMES } from "./numbers";
import { formatUnit } from "./unit-names";

export interface UnitOptions {
  decimalMarker: "." | ",";
}

const ANGLE_MARKS = ["°", "′", "″"];

/** What the `\sisetup` commands of a text set. */
export function unitOptions(source: string | Scanner): UnitOptions {
  const entries = [...scannerOf(source).commands("sisetup", "m")].flatMap(({ args }) =>
    readKeyValues(args[0].code),
  );
  const marker = valueOf(entries, "output-decimal-marker");
  const comma =
    marker === null
      ? /^(?:DE|FR|ZA)$/.test(valueOf(entries, "locale") ?? "")
      : marker.includes(",");
  return { decimalMarker: comma ? "," : "." };
}

function withUnit(value: string, latex: string): string {
  const unit = formatUnit(latex);
  return unit === "" || ANGLE_MARKS.includes(unit) ? value + unit : value + THIN + unit;
}

function listed(values: string[]): string {
  return values.length > 1
    ? `${values.slice(0, -1).join(", ")} and ${values.at(-1)}`
    : values.join("");
}

/** What a siunitx command prints for the contents of its groups. */
export function formatUnits(
  command: string,
  args: readonly string[],
  { decimalMarker }: UnitOptions,
): string {
  const [first = "", second = "", third = ""] = args;
  const number = (latex: string) => formatNumber(latex, decimalMarker);
  switch (command) {
    case "si":
    case "unit":
      return formatUnit(first);
    case "SI":
    case "qty":
      return withUnit(number(first).includes("±") ? `(${number(first)})` : number(first), second);
    case "ang":
      return first
        .split(";", ANGLE_MARKS.length)
        .map((part, index) => part.trim() && number(part) + ANGLE_MARKS[index])
        .join("");
    case "numrange":
    case "SIrange":
    case "qtyrange":
      return withUnit(`${number(first)}–${number(second)}`, third);
    case "numlist":
    case "SIlist":
    case "qtylist":
      return listed(first.split(";").map((value) => withUnit(number(value), second)));
    case "numproduct":
    case "qtyproduct":
      return withUnit(first.split("x").map(number).join(TIMES), second);
    default:
      return number(first);
  }
}

/** The siunitx command at `start` with all its groups; null for any other command. */
export function readUnitCommand(scanner: Scanner, start: ControlSequence): Command | null {
  const groups = UNIT_COMMANDS.get(start.name);
  return groups ? scanner.command(start, `o${"m".repeat(groups)}`) : null;
}

export function unitText({ name, args }: Command, options: UnitOptions): string {
  return formatUnits(
    name,
    args.map((argument) => argument.code),
    options,
  );
}

/** The formula with text in place of its siunitx commands, which the typesetter doesn't know. */
export function convertUnits(latex: string, options: UnitOptions): string {
  if (!/\\(?:SI|si|qty|unit|num|ang)/.test(latex)) return latex;
  const scanner = new Scanner(latex);
  let result = "";
  let copied = 0;
  for (const start of scanner.commands(UNIT_COMMANDS.keys())) {
    const command = start.from >= copied && readUnitCommand(scanner, start);
    if (!command) continue;
    const text = unitText(command, options)
      .replace(/[\\{}]/g, "")
      .replaceAll("%", "\\%");
    result += `${latex.slice(copied, command.from)}\\text{${text}}`;
    copied = command.to;
  }
  return result + latex.slice(copied);
}
