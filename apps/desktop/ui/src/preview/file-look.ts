import { failureText } from "@/bridge/failure";
import { filesService } from "@/bridge/files";
import { firstPagePicture } from "@/kit/pdf/first-page";
import { pictureType } from "@/kit/picture-types";
import { extensionOf } from "@/latex/scan/paths";

/** What quick look shows of a file: a picture, or a sentence on why there is none. */
export type FileLook = { size: number | null } & (
  { picture: Blob; isFirstPage: boolean } | { picture: null; message: string }
);

const FIRST_PAGE_WIDTH = 1400;
const FIGURE_EXTENSIONS = ["png", "jpg", "jpeg", "pdf", "eps", "svg"];

export function isFigureFile(path: string): boolean {
  return FIGURE_EXTENSIONS.includes(extensionOf(path));
}

/** Reads a file's bytes: a project's file by default, a research card's through its space. */
export type FileReader = (project: string, path: string) => Promise<Uint8Array<ArrayBuffer>>;

export async function lookAt(
  project: string,
  path: string,
  read: FileReader = (folder, file) => filesService.read(folder, file),
): Promise<FileLook> {
  try {
    const bytes = await read(project, path);
    return await lookOf(path, bytes);
  } catch (error) {
    return { size: null, picture: null, message: failureText(error) };
  }
}

async function lookOf(path: string, bytes: Uint8Array<ArrayBuffer>): Promise<FileLook> {
  const size = bytes.length;
  const type = pictureType(path);
  if (type) return { size, picture: new Blob([bytes], { type }), isFirstPage: false };
  const extension = extensionOf(path);
  if (extension !== "pdf") {
    const kind = extension.toUpperCase() || "these";
    return { size, picture: null, message: `Orvu can't show ${kind} files.` };
  }
  const picture = await firstPagePicture(bytes, FIRST_PAGE_WIDTH);
  return picture
    ? { size, picture, isFirstPage: true }
    : { size, picture, message: "This PDF couldn't be read." };
}
