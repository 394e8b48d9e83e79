// Arithmetic on project-relative paths: separated by "/", without a leading one, case-sensitive.

/** Whether `path` is `folder` or lies below it. The empty folder holds everything. */
export function isInside(path: string, folder: string): boolean {
  return folder === "" || path === folder || path.startsWith(`${folder}/`);
}

/** Where `path` is after `from` has moved to `to`; null when the move doesn't concern it. */
export function mapPath(path: string, from: string, to: string): string | null {
  return from !== "" && isInside(path, from) ? to + path.slice(from.length) : null;
}

/** The path up to and including its last "/"; empty at the top. */
export function folderOf(path: string): string {
  return path.slice(0, path.lastIndexOf("/") + 1);
}

/** The last component. */
export function nameOf(path: string): string {
  return path.slice(path.lastIndexOf("/") + 1);
}

/** The extension in lower case, without its dot; empty when there is none, as for `.latexmkrc`. */
export function extensionOf(path: string): string {
  return path.slice(withoutExtension(path).length + 1).toLowerCase();
}

export function withoutExtension(path: string): string {
  const dot = path.lastIndexOf(".");
  return dot > folderOf(path).length ? path.slice(0, dot) : path;
}

/** Resolves "." and ".." and drops empty parts; null when the path climbs above the top. */
export function normalize(path: string): string | null {
  const parts: string[] = [];
  for (const part of path.split("/")) {
    if (part === "..") {
      if (parts.pop() === undefined) return null;
    } else if (part !== "" && part !== ".") parts.push(part);
  }
  return parts.join("/");
}

/** The way from `folder` to `path`. */
export function relativePath(folder: string, path: string): string {
  const start = folder.split("/").filter(Boolean);
  const target = path.split("/");
  let shared = 0;
  while (shared < target.length - 1 && start[shared] === target[shared]) shared++;
  return [...start.slice(shared).map(() => ".."), ...target.slice(shared)].join("/");
}
