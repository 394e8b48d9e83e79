/** Points per unit. Font and page dimensions have the values of a typical 12 pt page. */
const POINTS = new Map(
  Object.entries({
    pt: 1,
    mm: 2.845,
    cm: 28.45,
    in: 72.27,
    bp: 1.004,
    pc: 12,
    em: 12,
    ex: 5.2,
    sp: 1 / 65536,
    dd: 1.07,
    cc: 12.84,
    "\\baselineskip": 14.5,
    "\\normalbaselineskip": 14.5,
    "\\textheight": 650,
    "\\textwidth": 430,
    "\\linewidth": 430,
    "\\columnwidth": 430,
    "\\hsize": 430,
    "\\paperwidth": 430,
  }),
);

const LENGTH =
  /^([+-]?)\s*(?:(\d+(?:[.,]\d*)?|[.,]\d+)\s*)?(\\[a-zA-Z]+|[a-z]{2})(?:\s*(?:plus|minus)[^]*)?$/;

export interface Length {
  factor: number;
  /** A unit such as `cm`, or a dimension with its backslash such as `\linewidth`. */
  unit: string;
}

/** Reads `2,5cm`, `0.8\linewidth` or `\textwidth`; any stretch is ignored. */
export function readLength(text: string): Length | null {
  const match = LENGTH.exec(text.trim());
  if (!match) return null;
  const [, sign, factor, unit] = match;
  if (!factor && !unit.startsWith("\\")) return null;
  return { factor: Number(sign + (factor || "1").replace(",", ".")), unit };
}

/** A length in points; null when it cannot be read. */
export function lengthPoints(text: string): number | null {
  const length = readLength(text);
  const points = length && POINTS.get(length.unit);
  return length && points ? length.factor * points : null;
}
