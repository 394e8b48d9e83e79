/** Names in "/"-separated paths, absolute or project-relative. A backslash is part of a name. */

export function withoutTrailingSlash(path: string): string {
  return path.replace(/(?<=.)\/+$/, "");
}

/** The last part: "intro.tex" of "chapters/intro.tex", "Thesis" of "/home/ada/Thesis/". */
export function fileName(path: string): string {
  const trimmed = withoutTrailingSlash(path);
  return trimmed.slice(trimmed.lastIndexOf("/") + 1) || trimmed;
}

/** The folder that holds `path`: "" for a bare name, "/" for an entry of the root. */
export function parentFolder(path: string): string {
  const slash = withoutTrailingSlash(path).lastIndexOf("/");
  return slash === 0 ? "/" : path.slice(0, Math.max(slash, 0));
}

export function joinPath(folder: string, name: string): string {
  return folder === "" || folder.endsWith("/") ? folder + name : `${folder}/${name}`;
}

/** The extension in lower case and without its dot; "" when there is none. */
export function extensionOf(path: string): string {
  return /.\.([^.]+)$/.exec(fileName(path))?.[1].toLowerCase() ?? "";
}

/** Whether `path` is `folder` or lies below it. */
export function isWithin(path: string, folder: string): boolean {
  return path === folder || path.startsWith(joinPath(folder, ""));
}

/** For display: a leading home folder becomes "~". */
export function shortenHome(path: string): string {
  return path.replace(/^\/(?:home|Users)\/[^/]+(?=\/|$)/, "~");
}
