import { onTestFinished, vi } from "vitest";
import type { Snapshot } from "@/bridge/history";
import type { ProjectFile, ProjectFileKind } from "@/bridge/project";
import type { OutsideChange } from "@/bridge/watch";
import { extensionOf, folderOf, isInside, mapPath } from "@/latex/scan/paths";

type Arguments = Record<string, string>;
type Command = (args: Arguments) => unknown;

const KINDS: Record<string, ProjectFileKind> = {
  tex: "tex",
  bib: "bib",
  sty: "style",
  cls: "style",
  png: "image",
  pdf: "image",
};

const notFound = (path: string) => `${path}: No such file or directory (os error 2)`;

/**
 * Answers the interface's calls from a project held in memory, so that a test can make a read
 * fail or a write wait at just the wrong moment. It is in place until the test ends.
 */
export class MemoryCore {
  readonly dir = "/project";
  readonly files: Map<string, string>;
  readonly folders = new Set<string>();
  /** The files of the build folder. */
  readonly outputs = new Map<string, string>();
  /** Oldest first. */
  readonly history: (Snapshot & { contents: string })[] = [];
  readonly trashed = new Map<string, string>();

  /** Replace or add one to change what the core answers; what it throws is the call's failure. */
  readonly commands: Record<string, Command> = {
    open_project: () => ({
      dir: this.dir,
      name: "project",
      files: this.#listing(),
      root: [...this.files].find(([, text]) => text.includes("\\documentclass"))?.[0] ?? null,
    }),
    read_text: ({ path }) => this.files.get(path) ?? Promise.reject(notFound(path)),
    write_text: ({ path, contents }) => {
      if (path.includes("/") && !this.folders.has(folderOf(path))) throw notFound(path);
      this.files.set(path, contents);
    },
    read_output: ({ file }) =>
      this.outputs.has(file)
        ? new Response(this.outputs.get(file))
        : Promise.reject(notFound(file)),
    files_list: () => this.#listing(),
    files_tree: () => [
      ...[...this.folders].map((folder) => ({ path: folder.slice(0, -1), folder: true })),
      ...[...this.files.keys()].map((path) => ({ path, folder: false })),
    ],
    files_create: ({ path, folder }) => {
      if (this.files.has(path) || this.folders.has(`${path}/`)) throw `${path} already exists.`;
      if (folder) this.folders.add(`${path}/`);
      else this.put(path, "");
      return path;
    },
    files_rename: ({ from, to }) => (this.move(from, to), to),
    files_trash: ({ path }) => this.remove(path).forEach((file) => this.trashed.set(...file)),
    keep_text_over: ({ path, contents }) => {
      const bytes = this.files.get(path);
      if (bytes === undefined) throw notFound(path);
      this.trashed.set(path, bytes);
      this.files.set(path, contents);
    },
    history_snapshot: ({ path: file, contents, reason }) => {
      const version = { id: `${this.history.length}`, file, time: Date.now(), object: null };
      const size = contents.length;
      const snapshot = { ...version, size, reason: reason as Snapshot["reason"] };
      this.history.push({ ...snapshot, contents });
      return snapshot;
    },
    history_list: ({ path }) => this.history.filter(({ file }) => file === path).reverse(),
    history_read: ({ id }) => this.history[Number(id)].contents,
    toolchain: () => ({ texLive: {}, tectonic: false, biber: false }),
    // No TeX here: every build is one that the core stopped at its time limit.
    compile: () => ({ status: "cancelled", durationMs: 180_000, backend: "latexmk", aliases: [] }),
    watch_start: () => null,
    watch_stop: () => null,
  };

  constructor(files: Record<string, string>) {
    this.files = new Map();
    for (const [path, text] of Object.entries(files)) this.put(path, text);
    vi.stubGlobal("fetch", (url: string, { body }: RequestInit) => this.#answer(url, body));
    onTestFinished(() => void vi.unstubAllGlobals());
  }

  /** Writes a file as another program would, with the folders above it. */
  put(path: string, text: string): void {
    this.files.set(path, text);
    for (let folder = folderOf(path); folder; folder = folderOf(folder.slice(0, -1))) {
      this.folders.add(folder);
    }
  }

  /** Removes a file or a folder, and answers the files that went. */
  remove(path: string): [string, string][] {
    const removed = [...this.files].filter(([file]) => isInside(file, path));
    for (const [file] of removed) this.files.delete(file);
    for (const folder of this.folders) if (isInside(folder, path)) this.folders.delete(folder);
    return removed;
  }

  move(from: string, to: string): void {
    for (const [file, text] of this.remove(from)) this.put(mapPath(file, from, to)!, text);
  }

  /** Reports changes as the watcher does. */
  report(...changes: (Pick<OutsideChange, "kind" | "path"> & Partial<OutsideChange>)[]): void {
    const payload = {
      project: this.dir,
      changes: changes.map((change) => ({ from: null, folder: false, ...change })),
      repository: false,
    };
    const detail = { event: "project://changed", payload };
    window.dispatchEvent(new CustomEvent("orvu:event", { detail }));
  }

  #listing(): ProjectFile[] {
    return [...this.files.keys()]
      .sort()
      .map((path) => ({ path, kind: KINDS[extensionOf(path)] }))
      .filter(({ kind }) => kind);
  }

  async #answer(url: string, body: RequestInit["body"]): Promise<Response> {
    const name = decodeURIComponent(url.slice(url.lastIndexOf("/") + 1));
    try {
      if (!this.commands[name]) throw `unknown command ${name}`;
      const answer = await this.commands[name](typeof body === "string" ? JSON.parse(body) : {});
      return answer instanceof Response ? answer : Response.json(answer ?? null);
    } catch (failure) {
      return Response.json(failure, { status: 400 });
    }
  }
}
