import { clamp } from "@/kit/numbers";

export type ZoomMode = { kind: "fit-width" | "fit-page" } | { kind: "level"; scale: number };

export const FIT_WIDTH: ZoomMode = { kind: "fit-width" };
export const FIT_PAGE: ZoomMode = { kind: "fit-page" };
export const ZOOM_LEVELS = [0.5, 0.67, 0.75, 0.9, 1, 1.1, 1.25, 1.5, 1.75, 2, 3, 4];

const SMALLEST = ZOOM_LEVELS[0];
const LARGEST = ZOOM_LEVELS[ZOOM_LEVELS.length - 1];
/** Scales closer than this show the same percentage. */
const TOLERANCE = 0.005;

export function clampScale(scale: number): number {
  return clamp(scale, SMALLEST, LARGEST);
}

export function level(scale: number): ZoomMode {
  return { kind: "level", scale: clampScale(scale) };
}

export function levelAbove(scale: number): ZoomMode {
  return level(ZOOM_LEVELS.find((step) => step > scale + TOLERANCE) ?? LARGEST);
}

export function levelBelow(scale: number): ZoomMode {
  return level(ZOOM_LEVELS.findLast((step) => step < scale - TOLERANCE) ?? SMALLEST);
}

export function sameZoom(a: ZoomMode, b: ZoomMode): boolean {
  return a.kind === "level" && b.kind === "level"
    ? Math.abs(a.scale - b.scale) < TOLERANCE
    : a.kind === b.kind;
}

export function percentage(scale: number): string {
  return `${Math.round(scale * 100)}%`;
}

export function writeZoom(mode: ZoomMode): string {
  return mode.kind === "level" ? String(Number(mode.scale.toFixed(3))) : mode.kind;
}

export function readZoom(text: string | null): ZoomMode | null {
  if (text === "fit-width" || text === "fit-page") return { kind: text };
  const scale = Number(text);
  return Number.isFinite(scale) && scale > 0 ? level(scale) : null;
}
