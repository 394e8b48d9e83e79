import table from "./symbols.json";

export interface MathSymbol {
  /** The LaTeX that is shown and searched; a command with arguments holds sample ones. */
  command: string;
  /** The words it is found by, separated by single blanks. */
  name: string;
  group: string;
  package: string | null;
  /** The text that goes into the document. */
  insert: string;
  /** The formula that shows it. */
  preview: string;
  /** Whether TeX takes it in running text too; the others are math only. */
  text: boolean;
}

type Row = Pick<MathSymbol, "command" | "name"> & Partial<MathSymbol>;

const rowsByGroup: Record<string, Row[]> = table;

export const symbolGroups: readonly string[] = Object.keys(rowsByGroup);

export const mathSymbols: readonly MathSymbol[] = symbolGroups.flatMap((group) =>
  rowsByGroup[group].map((row) => ({
    group,
    package: null,
    text: false,
    insert: row.command,
    preview: row.command,
    ...row,
  })),
);

/**
 * The symbols whose command or name holds every word of `query`. Those that the first word names
 * outright come first, then shorter names before longer ones. A blank query keeps the list.
 */
export function searchMathSymbols(query: string, list = mathSymbols): readonly MathSymbol[] {
  const words = query.toLowerCase().split(/\s+/).filter(Boolean);
  if (words.length === 0) return list;

  const matches = (symbol: MathSymbol) => {
    const text = `${symbol.command} ${symbol.name}`.toLowerCase();
    return words.every((word) => text.includes(word));
  };
  const rank = ({ command, name }: MathSymbol) => {
    const named = command.toLowerCase() === `\\${words[0]}` || name.split(" ")[0] === words[0];
    return (named ? 0 : 1) + name.length / 100;
  };
  return list.filter(matches).sort((a, b) => rank(a) - rank(b));
}
