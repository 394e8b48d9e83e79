import type { MenuEntry } from "@/kit/menu/entries";
import { keysOf } from "@/settings/store.svelte";
import {
  FIT_PAGE,
  FIT_WIDTH,
  level,
  percentage,
  sameZoom,
  writeZoom,
  ZOOM_LEVELS,
  type ZoomMode,
} from "../viewer/zoom";

/** An entry's id is its mode in written form. */
export function zoomEntries(current: ZoomMode): MenuEntry[] {
  const entry = (mode: ZoomMode, label: string): MenuEntry => ({
    id: writeZoom(mode),
    label,
    radio: true,
    checked: sameZoom(mode, current),
  });
  return [
    { ...entry(FIT_WIDTH, "Fit width"), keys: keysOf("pdf-zoom-reset") },
    entry(FIT_PAGE, "Fit page"),
    ...ZOOM_LEVELS.map((scale, index) => ({
      ...entry(level(scale), percentage(scale)),
      separated: index === 0,
    })),
  ];
}

export function outputEntries(): MenuEntry[] {
  return [
    { id: "export", label: "Export PDF...", keys: keysOf("pdf-export") },
    { id: "print", label: "Print...", keys: keysOf("pdf-print") },
  ];
}
