import type { Alias } from "@/bridge/build";
import { normalize } from "@/latex/scan/paths";

/** Where a build ran, which is what it takes to make sense of the paths TeX prints. */
export interface BuildPlaces {
  projectDir: string;
  shadowDir: string;
  /** The root file's folder inside the project; "" at the top. */
  rootDir: string;
  aliases: readonly Alias[];
}

/** The project-relative path of a file as TeX printed it, or null when it lies elsewhere. */
export function projectPathOf(printed: string, places: BuildPlaces): string | null {
  const trimmed = printed.trim();
  const alias = places.aliases.find(({ path }) => path === trimmed);
  if (alias) return alias.file || null;

  const path = withForwardSlashes(trimmed);
  const relative = /^(?:[A-Z]:)?\//.test(path)
    ? (below(places.shadowDir, path) ?? below(places.projectDir, path))
    : `${places.rootDir}/${path}`;
  return (relative && normalize(relative)) || null;
}

function withForwardSlashes(path: string): string {
  return path.replaceAll("\\", "/").replace(/^[a-z]:/, (drive) => drive.toUpperCase());
}

function below(folder: string, path: string): string | null {
  const prefix = withForwardSlashes(folder).replace(/\/?$/, "/");
  return path.startsWith(prefix) ? path.slice(prefix.length) : null;
}
