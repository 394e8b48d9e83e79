export const COUNTER_STYLES = ["arabic", "alph", "Alph", "roman", "Roman"] as const;
export type CounterStyle = (typeof COUNTER_STYLES)[number];

const NUMERALS = Object.entries({
  m: 1000,
  cm: 900,
  d: 500,
  cd: 400,
  c: 100,
  xc: 90,
  l: 50,
  xl: 40,
  x: 10,
  ix: 9,
  v: 5,
  iv: 4,
  i: 1,
});

/** A roman numeral grows by a letter per thousand, so absurd values are written in digits. */
const LARGEST_SPELLED = 99_999;

function roman(value: number): string {
  let numeral = "";
  for (const [letters, worth] of NUMERALS) {
    for (; value >= worth; value -= worth) numeral += letters;
  }
  return numeral;
}

function alphabetic(value: number): string {
  let letters = "";
  for (; value > 0; value = Math.floor((value - 1) / 26)) {
    letters = String.fromCharCode(97 + ((value - 1) % 26)) + letters;
  }
  return letters;
}

export function isCounterStyle(name: string): name is CounterStyle {
  return (COUNTER_STYLES as readonly string[]).includes(name);
}

/** The value as `\arabic`, `\Alph` and the like print it. After `z` comes `aa`; 0 has no letters. */
export function formatCounter(value: number, style: CounterStyle): string {
  if (style === "arabic" || value > LARGEST_SPELLED) return String(value);
  const letters = style === "alph" || style === "Alph" ? alphabetic(value) : roman(value);
  return style === "Alph" || style === "Roman" ? letters.toUpperCase() : letters;
}
