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
