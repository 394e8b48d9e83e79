import { failureText } from "@/bridge/failure";
import { joinPath, parentFolder } from "@/kit/paths";
import { nameOf, withoutExtension } from "@/latex/scan/paths";

export type NamingTarget =
  { kind: "file" | "folder"; parent: string } | { kind: "rename"; path: string; folder: boolean };

export interface NamingHost {
  existingPaths(): readonly string[];
  /** Creates or renames, or rejects with the reason. */
  commit(path: string): Promise<void>;
  end(): void;
}

/** Why `path` cannot be given to a new or renamed entry; null when it can. */
export function pathProblem(path: string, others: readonly string[]): string | null {
  const parts = path.split("/");
  if (parts.at(-1) === "") return "Enter a name.";
  if (parts.some((part) => part === "" || part === "..")) return "Use a path inside the project.";
  if (parts.some((part) => part.startsWith("."))) return "Names that start with a dot are hidden.";
  if (/[\\:]/.test(path)) return "Names can't contain \\ or :.";
  const taken = others.some((other) => other.toLowerCase() === path.toLowerCase());
  return taken ? `${path} already exists.` : null;
}

/** The field in which a new or renamed entry gets its name. */
export class Naming {
  value = $state("");
  error = $state<string | null>(null);
  busy = $state(false);
  readonly target: NamingTarget;
  readonly parent: string;
  /** The path being renamed. */
  readonly original: string | null;
  readonly #host: NamingHost;
  #ended = false;

  constructor(target: NamingTarget, host: NamingHost) {
    this.target = target;
    this.#host = host;
    this.original = target.kind === "rename" ? target.path : null;
    this.parent = target.kind === "rename" ? parentFolder(target.path) : target.parent;
    this.value = nameOf(this.original ?? "");
  }

  get label(): string {
    const { kind } = this.target;
    if (kind === "rename") return `Rename ${this.original}`;
    return `New ${kind} in ${this.parent || "the project"}`;
  }

  get placeholder(): string {
    return { file: "File name, like notes.tex", folder: "Folder name", rename: "" }[
      this.target.kind
    ];
  }

  /** How much of the value is selected at the start. */
  get selectionEnd(): number {
    const isFolder = this.target.kind === "rename" && this.target.folder;
    return (isFolder ? this.value : withoutExtension(this.value)).length;
  }

  get unchanged(): boolean {
    return this.#path === this.original;
  }

  get #path(): string {
    return joinPath(this.parent, this.value.trim().replace(/\/+$/, ""));
  }

  async submit(): Promise<void> {
    if (this.busy || this.#ended) return;
    if (this.unchanged) return this.cancel();
    const path = this.#path;
    const others = this.#host.existingPaths().filter((other) => other !== this.original);
    this.error = pathProblem(path, others);
    if (this.error) return;
    this.busy = true;
    this.error = await this.#host.commit(path).then(() => null, failureText);
    this.busy = false;
    if (!this.error) this.cancel();
  }

  /** The focus has left the field. An emptied rename is an answer too, and gets its message. */
  async leave(): Promise<void> {
    if (this.busy) return;
    const emptyCreation = this.value.trim() === "" && this.target.kind !== "rename";
    if (this.error || emptyCreation) this.cancel();
    else await this.submit();
  }

  cancel(): void {
    if (this.#ended) return;
    this.#ended = true;
    this.#host.end();
  }
}
