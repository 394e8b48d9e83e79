import { failureText } from "@/bridge/failure";
import { filesService, type FileTreeEntry } from "@/bridge/files";
import { joinPath } from "@/kit/paths";
import { tell } from "@/kit/questions.svelte";
import { readStoredList, storeJson } from "@/kit/storage";
import { isInside, mapPath, nameOf } from "@/latex/scan/paths";
import { importFiles } from "@/session/files/imports";
import { createEntry, moveEntry, trashEntry } from "@/session/files/operations";
import type { Session } from "@/session/session.svelte";
import { hasQuickLook } from "./file-kinds";
import { Naming, type NamingTarget } from "./naming.svelte";
import { foldersAbove, sortIntoFolders, visibleRows, type ItemRow } from "./rows";

/** Where the tree sends a file to be looked at. */
export interface FileViewers {
  edit(path: string): void;
  quickLook(path: string): void;
}

/** The state of a project's file tree, and what can be done in it. It outlives the sidebar. */
export class FileTree {
  readonly session: Session;
  naming = $state.raw<Naming | null>(null);
  /** The row that had the focus last. */
  focused = $state<string | null>(null);
  /** Whether that row should take the focus as soon as it is drawn. */
  wantsFocus = $state(false);

  readonly #viewers: FileViewers;
  #entries = $state.raw<FileTreeEntry[] | null>(null);
  #expanded = $state.raw<ReadonlySet<string>>(new Set());
  #requests = 0;

  readonly paths = $derived(this.#entries?.map(({ path }) => path) ?? []);
  readonly #folders = $derived.by(() =>
    sortIntoFolders(this.#entries ?? [], this.session.project.root),
  );
  readonly rows = $derived.by(() => {
    const namingIn = this.naming?.original === null ? this.naming.parent : null;
    return visibleRows(this.#folders, this.#expanded, namingIn);
  });
  readonly items = $derived(this.rows.filter((row) => row.kind === "item"));
  readonly isEmpty = $derived(this.#entries !== null && this.rows.length === 0);

  constructor(session: Session, viewers: FileViewers) {
    this.session = session;
    this.#viewers = viewers;
    this.#expanded = new Set(readStoredList(this.#storageKey));
  }

  /** The row that Tab leads to. */
  get tabStop(): string | undefined {
    const visible = (path: string | null) => this.items.find((item) => item.path === path);
    return (visible(this.focused) ?? visible(this.session.active) ?? this.items.at(0))?.path;
  }

  /** A request that fails, or is overtaken by a newer one, leaves the tree as it is. */
  async reload(): Promise<void> {
    const request = ++this.#requests;
    const entries = await filesService.tree(this.session.project.dir).catch(() => null);
    if (entries && request === this.#requests) this.#entries = entries;
  }

  focus(path: string | undefined): void {
    this.focused = path ?? this.focused;
    this.wantsFocus = path !== undefined;
  }

  setExpanded(folder: string, expanded: boolean): void {
    const others = [...this.#expanded].filter((other) => other !== folder);
    this.#keepExpanded(expanded ? [...others, folder] : others);
  }

  expandAbove(path: string): void {
    this.#keepExpanded([...this.#expanded, ...foldersAbove(path)]);
  }

  /** Opens or closes a folder, and shows a file in the best way there is. */
  activate({ path, folder, expanded }: ItemRow): void {
    if (folder) this.setExpanded(path, !expanded);
    else if (this.session.project.isEditable(path)) this.#viewers.edit(path);
    else if (hasQuickLook(path)) this.#viewers.quickLook(path);
    else void this.reveal(path);
  }

  async reveal(path: string): Promise<void> {
    await filesService
      .reveal(this.session.project.dir, path)
      .catch((failure) => tell("Couldn't show the file", failureText(failure)));
  }

  startCreating(kind: "file" | "folder", parent: string): void {
    this.expandAbove(joinPath(parent, kind));
    this.#startNaming({ kind, parent }, async (path) =>
      this.#arrive(await createEntry(this.session, path, kind === "folder")),
    );
  }

  startRenaming({ path, folder }: ItemRow): void {
    this.#startNaming({ kind: "rename", path, folder }, (to) => this.#move(path, to));
  }

  async moveInto(path: string, folder: string): Promise<void> {
    const name = nameOf(path);
    await this.#move(path, joinPath(folder, name)).catch((failure) =>
      tell(`Couldn't move ${name}`, failureText(failure)),
    );
  }

  async import(folder: string, files: File[], folderNames: string[]): Promise<void> {
    const [first] = await importFiles(this.session, folder, files, folderNames);
    if (first) await this.#arrive(first);
  }

  async trash({ path }: ItemRow): Promise<void> {
    const paths = this.items.map((item) => item.path);
    const index = paths.indexOf(path);
    const neighbour = paths.slice(index).find((next) => !isInside(next, path)) ?? paths[index - 1];
    if (!(await trashEntry(this.session, path))) return;
    await this.reload();
    this.focus(neighbour);
  }

  #startNaming(target: NamingTarget, commit: (path: string) => Promise<void>): void {
    const naming: Naming = new Naming(target, {
      existingPaths: () => this.paths,
      commit,
      end: () => {
        if (this.naming === naming) this.naming = null;
      },
    });
    this.wantsFocus = false;
    this.naming = naming;
  }

  async #move(from: string, to: string): Promise<void> {
    const moved = await moveEntry(this.session, from, to);
    this.#keepExpanded([...this.#expanded].map((path) => mapPath(path, from, moved) ?? path));
    await this.#arrive(moved);
  }

  async #arrive(path: string): Promise<void> {
    this.expandAbove(path);
    await this.reload();
    this.focus(path);
  }

  #keepExpanded(folders: string[]): void {
    this.#expanded = new Set(folders);
    storeJson(this.#storageKey, [...this.#expanded].sort());
  }

  get #storageKey(): string {
    return `file-tree-expanded:${this.session.project.dir}`;
  }
}
