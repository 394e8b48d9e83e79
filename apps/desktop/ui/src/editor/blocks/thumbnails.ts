import { projectService } from "@/bridge/project";
import { firstPagePicture } from "@/kit/pdf/first-page";
import { pictureType } from "@/kit/picture-types";
import { extensionOf, folderOf } from "@/latex/scan/paths";

/** In the order in which LaTeX tries them. */
const SHOWN_EXTENSIONS = ["pdf", "png", "jpg", "jpeg"];
const UNSHOWN_EXTENSIONS = ["eps", "svg"];
/** An image that still shows a replaced address gets this long to load the new one. */
const RELEASE_AFTER_MS = 5000;

/** The project paths that the name in an `\includegraphics` may mean, most likely first. */
export function thumbnailCandidates(file: string, root: string | null): string[] {
  const name = file.trim().replace(/^(?:\.\/)+/, "");
  const extension = extensionOf(name);
  if (name === "" || /^\/|[{}\\]/.test(name) || UNSHOWN_EXTENSIONS.includes(extension)) return [];
  const path = folderOf(root ?? "") + name;
  if (SHOWN_EXTENSIONS.includes(extension)) return [path];
  return SHOWN_EXTENSIONS.map((added) => `${path}.${added}`);
}

/** Pictures of one project's graphics, as addresses for an `<img>`. */
export class Thumbnails {
  readonly #project: string;
  readonly #addresses = new Map<string, string>();

  constructor(project: string) {
    this.#project = project;
  }

  /** Reads the graphic anew; null when it is missing or can't be shown. */
  async addressOf(file: string, root: string | null): Promise<string | null> {
    for (const path of thumbnailCandidates(file, root)) {
      // Most candidates don't exist.
      const bytes = await projectService.readFigure(this.#project, path).catch(() => null);
      if (!bytes) continue;
      const type = pictureType(path);
      const picture = type ? new Blob([bytes], { type }) : await firstPagePicture(bytes);
      return picture && this.#publish(path, picture);
    }
    return null;
  }

  dispose(): void {
    for (const address of this.#addresses.values()) URL.revokeObjectURL(address);
    this.#addresses.clear();
  }

  #publish(path: string, picture: Blob): string {
    const replaced = this.#addresses.get(path);
    if (replaced) setTimeout(() => URL.revokeObjectURL(replaced), RELEASE_AFTER_MS);
    const address = URL.createObjectURL(picture);
    this.#addresses.set(path, address);
    return address;
  }
}
