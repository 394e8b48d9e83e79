import { BookMarked, File, FileCode, FileText, FileType, Image, Table } from "lucide";
import { extensionOf, relativePath, withoutExtension } from "@/latex/scan/paths";
import { graphics, graphicsFoundByStem, kinds } from "./file-kinds.json";

export type FileKind = keyof typeof kinds | "other";

export const KIND_ICONS = {
  tex: FileText,
  bib: BookMarked,
  style: FileCode,
  image: Image,
  pdf: FileType,
  data: Table,
  other: File,
};

export function kindOf(path: string): FileKind {
  const extension = extensionOf(path);
  const names = Object.keys(kinds) as (keyof typeof kinds)[];
  return names.find((kind) => kinds[kind].includes(extension)) ?? "other";
}

export function hasQuickLook(path: string): boolean {
  return ["image", "pdf"].includes(kindOf(path));
}

/** The command that brings the file into a document whose main file lies in `rootFolder`. */
export function includeCommand(
  path: string,
  rootFolder: string,
  allPaths: readonly string[],
): { name: string; text: string } | null {
  const relative = relativePath(rootFolder, path);
  const extension = extensionOf(path);
  const command = (name: string, byStem: boolean) => ({
    name: `\\${name}`,
    text: `\\${name}{${byStem ? withoutExtension(relative) : relative}}`,
  });
  if (kindOf(path) === "tex") return command("input", extension === "tex");
  if (extension === "svg") return command("includesvg", true);
  if (!graphics.includes(extension)) return null;
  const hasTwin = allPaths.some(
    (other) =>
      other !== path &&
      withoutExtension(other) === withoutExtension(path) &&
      graphics.includes(extensionOf(other)),
  );
  return command("includegraphics", graphicsFoundByStem.includes(extension) && !hasTwin);
}
