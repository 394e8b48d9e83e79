import { readStoredList, storeJson } from "@/kit/storage";

const KEY = "recent-projects";
const MOST = 6;

/** The folders of the projects opened last, newest first. */
class RecentProjects {
  #folders = $state.raw([...new Set(readStoredList(KEY))].slice(0, MOST));

  get folders(): readonly string[] {
    return this.#folders;
  }

  add(folder: string): void {
    this.#keep([folder, ...this.#without(folder)].slice(0, MOST));
  }

  forget(folder: string): void {
    this.#keep(this.#without(folder));
  }

  clear(): void {
    this.#keep([]);
  }

  #without(folder: string): string[] {
    return this.#folders.filter((other) => other !== folder);
  }

  #keep(folders: string[]): void {
    this.#folders = folders;
    storeJson(KEY, folders);
  }
}

export const recentProjects = new RecentProjects();
