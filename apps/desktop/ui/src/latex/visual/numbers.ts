/** The narrow no-break space between digit groups, and between a number and its unit. */
export const THIN = "\u202f";
export const TIMES = `${THIN}×${THIN}`;

const SUPERSCRIPTS = "⁰¹²³⁴⁵⁶⁷⁸⁹⁺⁻·";
const SHORTEST_GROUPED = 5;

export function superscript(power: string): string {
  return power.replace(/[\d+.-]/g, (character) => SUPERSCRIPTS["0123456789+-.".indexOf(character)]);
}

/** The digits in threes, after a first group of `lead` digits. */
function grouped(digits: string, lead: number): string {
  if (digits.length < SHORTEST_GROUPED) return digits;
  return [digits.slice(0, lead), ...(digits.slice(lead).match(/\d{1,3}/g) ?? [])]
    .filter(Boolean)
    .join(THIN);
}

function plainNumber(text: string, decimalMarker: string): string {
  const parts = /^([+-]?)(\d*)(?:[.,](\d+))?$/.exec(text);
  if (!parts) return text;
  const [, sign, whole, fraction] = parts;
  const decimals = fraction ? decimalMarker + grouped(fraction, 0) : "";
  return sign.replace("-", "−") + grouped(whole, whole.length % 3) + decimals;
}

function scientificNumber(text: string, decimalMarker: string): string {
  const parts = /^([^eEdD]*)[eEdD]\+?(-?\d+)$/.exec(text);
  if (!parts) return plainNumber(text, decimalMarker);
  const mantissa = plainNumber(parts[1], decimalMarker);
  return `${mantissa}${/\d/.test(mantissa) ? TIMES : ""}10${superscript(parts[2])}`;
}

/** A number as siunitx prints it, with its uncertainty, factors and exponents. */
export function formatNumber(latex: string, decimalMarker: string): string {
  return latex
    .replace(/\\pm|\+-/g, "±")
    .replace(/\\times|\\cdot/g, "x")
    .replace(/\\[,;: ]|[{}~\s]/g, "")
    .split("±")
    .map((part) =>
      part
        .split("x")
        .map((factor) => scientificNumber(factor, decimalMarker))
        .join(TIMES),
    )
    .join(`${THIN}±${THIN}`);
}
