import { rank, type PaletteEntry } from "@/shell/palette/ranking";
import { medianTime, type Figure } from "./runner/figure";

export default async function* (): AsyncIterable<Figure> {
  const entries = Array.from({ length: 5000 }, (_, n): PaletteEntry => {
    const label = `chapters/part-${n % 50}/section-${n}.tex`;
    return { id: label, group: "Files", label, run() {} };
  });
  yield {
    name: "ranking 5,000 palette entries for one key",
    value: await medianTime(() => rank("sec 12", entries)),
    unit: "ms",
    target: 16,
  };
}
