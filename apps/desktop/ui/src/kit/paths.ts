/** Names of files and folders anywhere on disk. `latex/scan/paths` has the arithmetic inside a project. */
import { nameOf } from "@/latex/scan/paths";

export function withoutTrailingSlash(path: string): string {
  return path.replace(/(?<=.)\/+$/, "");
}

/** The last part: "intro.tex" of "chapters/intro.tex", "Thesis" of "/home/ada/Thesis/". */
export function fileName(path: string): string {
  return nameOf(withoutTrailingSlash(path)) || path;
}

/** The folder that holds `path`: "" for a bare name, "/" for an entry of the root. */
export function parentFolder(path: string): string {
  const slash = withoutTrailingSlash(path).lastIndexOf("/");
  return slash === 0 ? "/" : path.slice(0, Math.max(slash, 0));
}

export function joinPath(folder: string, name: string): string {
  return folder === "" || folder.endsWith("/") ? folder + name : `${folder}/${name}`;
}

/** For display: a leading home folder becomes "~". */
export function shortenHome(path: string): string {
  return path.replace(/^\/(?:home|Users)\/[^/]+(?=\/|$)/, "~");
}
