import { folderOf, normalize } from "../scan/paths";

/**
 * The project path that the target of an `\input`-like command names. TeX looks from the main
 * file's folder, wherever the command stands. Null for a target outside the project.
 */
export function resolveInclude(target: string, root: string | null): string | null {
  const name = target.trim();
  const hasExtension = /\.[a-zA-Z]+$/.test(name);
  return normalize(folderOf(root ?? "") + (hasExtension ? name : `${name}.tex`));
}
