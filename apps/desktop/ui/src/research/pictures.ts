import { firstPagePicture } from "@/kit/pdf/first-page";

const PICTURE_TYPES: Record<string, string> = {
  png: "image/png",
  jpg: "image/jpeg",
  jpeg: "image/jpeg",
  gif: "image/gif",
  webp: "image/webp",
  svg: "image/svg+xml",
  bmp: "image/bmp",
};

const extensionOf = (path: string) => /\.([^./]+)$/.exec(path)?.[1]?.toLowerCase() ?? "";

/**
 * Whether a card file's picture can be shown: a PDF's first page or an image type that the web
 * view draws. A web address is never loaded, and tif, heic, heif and avif show their label.
 */
export function hasPicture(path: string | null | undefined): path is string {
  if (!path || /^[a-z][a-z\d+.-]*:/i.test(path)) return false;
  const extension = extensionOf(path);
  return extension === "pdf" || extension in PICTURE_TYPES;
}

/** Object URLs of card pictures, by path and version, made once and released together. */
export class Pictures {
  private readonly made = new Map<string, Promise<string | null>>();
  private readonly read: (path: string) => Promise<Uint8Array>;

  constructor(read: (path: string) => Promise<Uint8Array>) {
    this.read = read;
  }

  url(path: string, version = ""): Promise<string | null> {
    const key = `${path}\u0000${version}`;
    let url = this.made.get(key);
    if (!url) {
      url = this.make(path).catch(() => null);
      this.made.set(key, url);
    }
    return url;
  }

  private async make(path: string): Promise<string | null> {
    if (!hasPicture(path)) return null;
    const bytes = new Uint8Array(await this.read(path));
    const extension = extensionOf(path);
    // SVG goes only into <img>, where its scripts never run.
    const blob =
      extension === "pdf"
        ? await firstPagePicture(bytes, 480)
        : new Blob([bytes], { type: PICTURE_TYPES[extension] ?? "application/octet-stream" });
    return blob ? URL.createObjectURL(blob) : null;
  }

  dispose(): void {
    for (const url of this.made.values()) {
      void url.then((made) => made && URL.revokeObjectURL(made));
    }
    this.made.clear();
  }
}
