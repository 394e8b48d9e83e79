/** The blocks of each project that are shown the other way than the settings say. */
import { readStoredList, storeJson } from "@/kit/storage";

const KEY = "orvu.blockText";

export function isText(project: string, key: string): boolean {
  return readStoredList(KEY).includes(`${project}::${key}`);
}

export function setText(project: string, key: string, flag: boolean): void {
  if (isText(project, key) === flag) return;
  const entry = `${project}::${key}`;
  const others = readStoredList(KEY).filter((stored) => stored !== entry);
  storeJson(KEY, flag ? [...others, entry] : others);
}

/** All the keys of `project` for which `isText` holds. */
export function textKeys(project: string): string[] {
  const prefix = `${project}::`;
  return readStoredList(KEY)
    .filter((entry) => entry.startsWith(prefix))
    .map((entry) => entry.slice(prefix.length));
}
