import type { PackageUse } from "../preamble/packages";
import typefaces from "./typefaces.json";

export interface Typeface {
  value: string;
  label: string;
  family: "serif" | "sans";
  description: string;
  packages: PackageUse[];
  /** Preamble lines that follow the packages. */
  lines: string[];
  /** Whether the typeface's math lacks the AMS symbols. Those that bring them clash with `amssymb`. */
  amssymb: boolean;
}

export const TYPEFACES = typefaces as readonly Typeface[];

/** The typeface stored as `value`; the first one for an unknown value. */
export function typeface(value: string): Typeface {
  return TYPEFACES.find((entry) => entry.value === value) ?? TYPEFACES[0];
}
