/**
 * The sizes of pictures rendered before, by their body, so that a picture waiting for its
 * rendering takes the room it will need, also after a restart.
 */
import { readStoredJson, storeJson } from "@/kit/storage";
import { fnv1a } from "@/latex/scan/hash";
import type { Point } from "./geometry";

const KEY = "orvu.pictureSizes";
const MOST_ENTRIES = 200;

interface Size {
  width: number;
  height: number;
}

function isSize(value: unknown): value is Size {
  if (typeof value !== "object" || value === null) return false;
  const { width, height } = value as Record<string, unknown>;
  return typeof width === "number" && typeof height === "number" && width > 0 && height > 0;
}

/** Names a body by its hash and its length. */
export function bodyFingerprint(body: string): string {
  return `${fnv1a(body).toString(36)}-${body.length.toString(36)}`;
}

function stored(): Map<string, Size> {
  const value = readStoredJson(KEY);
  const sizes = new Map<string, Size>();
  if (typeof value !== "object" || value === null || Array.isArray(value)) return sizes;
  for (const [name, size] of Object.entries(value)) if (isSize(size)) sizes.set(name, size);
  return sizes;
}

/** In TeX points, when the body was shown before. */
export function storedSize(body: string): Point | null {
  const size = stored().get(bodyFingerprint(body));
  return size ? { x: size.width, y: size.height } : null;
}

/** Keeps the size of a shown picture; the most recent ones stay. */
export function storeSize(body: string, size: Point): void {
  const name = bodyFingerprint(body);
  const sizes = stored();
  const known = sizes.get(name);
  if (known && known.width === size.x && known.height === size.y) return;
  sizes.delete(name);
  sizes.set(name, { width: size.x, height: size.y });
  const names = [...sizes.keys()];
  for (const old of names.slice(0, Math.max(0, names.length - MOST_ENTRIES))) sizes.delete(old);
  storeJson(KEY, Object.fromEntries(sizes));
}
