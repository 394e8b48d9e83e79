import { clamp } from "@/kit/numbers";

export interface Limits {
  min: number;
  max: number;
  step: number;
}

/**
 * The value that typed text or a slider gives a setting: the nearest multiple of its step, within
 * its limits. Text that is no number gives null, and the setting keeps its value.
 */
export function settingNumber(text: string, { min, max, step }: Limits): number | null {
  const trimmed = text.trim();
  if (!/^[+-]?(\d+\.?\d*|\.\d+)$/.test(trimmed)) return null;
  const steps = Math.round(Number(trimmed) / step);
  // Multiplying by a step such as 0.05 leaves binary noise that the field would show.
  const decimals = (String(step).split(".")[1] ?? "").length;
  return clamp(Number((steps * step).toFixed(decimals)), min, max);
}

/** About how many characters fit on a line of the column: a character is 0.6 of the text size. */
export function charactersPerLine(widthInPixels: number, fontSize: number): number {
  return Math.round(widthInPixels / (0.6 * fontSize));
}
