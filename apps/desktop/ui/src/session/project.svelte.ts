import { filesService } from "@/bridge/files";
import type { ProjectFile, ProjectFileKind, ProjectInfo } from "@/bridge/project";
import { readStoredText, storeText } from "@/kit/storage";
import { folderOf, mapPath } from "@/latex/scan/paths";

/** The open project's folder, its list of files and which of them is the main file. */
export class Project {
  readonly dir: string;
  readonly name: string;
  #files = $state.raw<readonly ProjectFile[]>([]);
  #root = $state<string | null>(null);
  #listings = 0;

  readonly #kinds = $derived(new Map(this.#files.map(({ path, kind }) => [path, kind])));
  readonly paths = $derived([...this.#kinds.keys()]);
  /** The main file's folder with its final "/"; empty at the top and without a main file. */
  readonly rootFolder = $derived(folderOf(this.#root ?? ""));
  /** The `.bib` files as the main file names them: from its folder, when they lie inside it. */
  readonly bibFiles = $derived(
    this.pathsOfKind("bib").map((path) =>
      path.startsWith(this.rootFolder) ? path.slice(this.rootFolder.length) : path,
    ),
  );

  constructor({ dir, name, files, root }: ProjectInfo) {
    this.dir = dir;
    this.name = name;
    this.#files = files;
    const chosen = readStoredText(this.#rootKey);
    this.#root = chosen !== null && this.kindOf(chosen) === "tex" ? chosen : root;
  }

  get files(): readonly ProjectFile[] {
    return this.#files;
  }

  /** The main file, from which a build starts. */
  get root(): string | null {
    return this.#root;
  }

  kindOf(path: string): ProjectFileKind | undefined {
    return this.#kinds.get(path);
  }

  pathsOfKind(kind: ProjectFileKind): string[] {
    return this.paths.filter((path) => this.kindOf(path) === kind);
  }

  isEditable(path: string): boolean {
    return (this.kindOf(path) ?? "image") !== "image";
  }

  /** Makes a listed `.tex` file the main file, also for the next time. Answers whether it changed. */
  chooseRoot(path: string): boolean {
    if (path === this.#root || this.kindOf(path) !== "tex") return false;
    this.#root = path;
    storeText(this.#rootKey, path);
    return true;
  }

  /** Gives up the main file unless it is listed. */
  checkRoot(): void {
    if (this.#root !== null && !this.kindOf(this.#root)) this.#root = null;
  }

  /** Follows a file or folder that has moved. */
  moved(from: string, to: string): void {
    const root = this.#root === null ? null : mapPath(this.#root, from, to);
    if (root === null) return;
    if (readStoredText(this.#rootKey) === this.#root) storeText(this.#rootKey, root);
    this.#root = root;
  }

  /** Lists the folder again. Of overlapping calls the last one counts. */
  async relist(): Promise<void> {
    const listing = ++this.#listings;
    const files = await filesService.list(this.dir);
    if (listing === this.#listings) this.#files = files;
  }

  get #rootKey(): string {
    return `root-file:${this.dir}`;
  }
}
