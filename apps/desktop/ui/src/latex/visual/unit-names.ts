import { Scanner } from "../scan/scanner";
import { superscript, THIN } from "./numbers";
import table from "./units.json";

const PREFIXES = new Map(Object.entries(table.prefixes));
const UNITS = new Map(Object.entries(table.units));
const LITERAL_SYMBOLS = new Map(Object.entries({ mu: "µ", Omega: "Ω", ohm: "Ω", percent: "%" }));
const POWERS_BEFORE = new Map(Object.entries({ square: "2", cubic: "3" }));
const POWERS_AFTER = new Map(Object.entries({ squared: "2", cubed: "3" }));
const LONGEST_UNIT = 400;

interface Factor {
  symbol: string;
  power: string;
  below: boolean;
}

/** A unit written out, such as `kg.m/s^2`. */
function literalUnit(latex: string): string {
  return latex
    .replace(/\^\s*(?:\{([\d+.-]+)\}|([+-]?\d+))/g, (_, braced?: string, bare?: string) =>
      superscript(braced ?? bare ?? ""),
    )
    .replace(/\\([a-zA-Z]+)\s*/g, (_, name: string) => LITERAL_SYMBOLS.get(name) ?? name)
    .replace(/\\[,; ]|[~.]/g, THIN)
    .replace(/[\\{}]/g, "")
    .trim();
}

/** Reads a unit made of commands, such as `\kilo\metre\per\hour`. */
class FactorReader {
  readonly factors: Factor[] = [];
  private next: Factor;

  constructor(below: boolean) {
    this.next = { symbol: "", power: "", below };
  }

  read(latex: string): this {
    const scanner = new Scanner(latex);
    const tokens = /\\([a-zA-Z]+)|\\%|\^|[^\\\s{}.~^,]+/g;
    for (let token = tokens.exec(latex); token; token = tokens.exec(latex)) {
      const name = token[1] ?? token[0].replace("\\", "");
      const shape = name === "frac" ? "tt" : /^(?:tothe|raiseto|of|\^)$/.test(name) ? "t" : "";
      const read = scanner.arguments(tokens.lastIndex, shape);
      if (!read) continue;
      tokens.lastIndex = read.to;
      this.take(
        name,
        read.args.map((argument) => argument.text.trim()),
      );
    }
    return this;
  }

  private take(name: string, [first, second]: string[]): void {
    const { next } = this;
    const previous = this.factors.at(-1) ?? next;
    if (name === "per" || name === "/") next.below = true;
    else if (name === "raiseto" || POWERS_BEFORE.has(name))
      next.power = POWERS_BEFORE.get(name) ?? first;
    else if (name === "tothe" || name === "^" || POWERS_AFTER.has(name))
      previous.power = POWERS_AFTER.get(name) ?? first;
    else if (name === "of") previous.symbol += `\u2009${literalUnit(first)}`;
    else if (name === "frac") {
      this.factors.push(
        ...new FactorReader(false).read(first).factors,
        ...new FactorReader(true).read(second).factors,
      );
    } else if (PREFIXES.has(name)) next.symbol += PREFIXES.get(name);
    else {
      this.factors.push({
        ...next,
        symbol: next.symbol + (UNITS.get(name) ?? LITERAL_SYMBOLS.get(name) ?? name),
      });
      this.next = { symbol: "", power: "", below: next.below };
    }
  }
}

function product(factors: Factor[]): string {
  return factors.map(({ symbol, power }) => symbol + superscript(power)).join(THIN);
}

/** A unit as siunitx prints it. */
export function formatUnit(latex: string): string {
  const literal = (latex.match(/\\[a-zA-Z]+/g) ?? []).every((word) =>
    LITERAL_SYMBOLS.has(word.slice(1)),
  );
  if (literal || latex.length > LONGEST_UNIT) return literalUnit(latex);
  const { factors } = new FactorReader(false).read(latex);
  const above = factors.filter((factor) => !factor.below);
  const below = factors.filter((factor) => factor.below);
  if (above.length === 0)
    return product(below.map((factor) => ({ ...factor, power: `-${factor.power || 1}` })));
  if (below.length === 0) return product(above);
  return `${product(above)}/${below.length > 1 ? `(${product(below)})` : product(below)}`;
}
