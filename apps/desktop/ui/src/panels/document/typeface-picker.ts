/** What the typeface picker shows and where its keys lead. */
import { TYPEFACES, type Typeface } from "@/latex/presets/typefaces";

export type TypefaceTab = "all" | "serif" | "sans";

export const TYPEFACE_TABS: readonly { value: TypefaceTab; label: string }[] = [
  { value: "all", label: "All" },
  { value: "serif", label: "Serif" },
  { value: "sans", label: "Sans serif" },
];

const SAMPLES = import.meta.glob<string>("./typefaces/*.png", {
  eager: true,
  query: "?no-inline",
  import: "default",
});

/** The picture of the typeface typeset in itself. */
export function samplePicture(value: string): string | undefined {
  return SAMPLES[`./typefaces/${value}.png`];
}

export function typefacesOf(tab: TypefaceTab): readonly Typeface[] {
  return tab === "all" ? TYPEFACES : TYPEFACES.filter((face) => face.family === tab);
}

/** Where a key moves the focus in a list of `length`; the arrows stop at the ends. */
export function typefaceAfterKey(key: string, index: number, length: number): number | null {
  if (length === 0) return null;
  if (key === "ArrowDown") return Math.min(index + 1, length - 1);
  if (key === "ArrowUp") return Math.max(index - 1, 0);
  if (key === "Home") return 0;
  return key === "End" ? length - 1 : null;
}
