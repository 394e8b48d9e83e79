/** File addresses as the language server writes them: "file://" and the percent-encoded path. */

function normalFolder(folder: string): string {
  return folder.replace(/\/+$/, "");
}

/** The address of the project folder itself. */
export function folderAddress(folder: string): string {
  return `file://${normalFolder(folder).split("/").map(encodeURIComponent).join("/")}`;
}

export function fileAddress(folder: string, path: string): string {
  return `${folderAddress(folder)}/${path.split("/").map(encodeURIComponent).join("/")}`;
}

/** The project-relative path of an address; null for one outside the project. */
export function pathOfAddress(folder: string, address: string): string | null {
  if (!address.startsWith("file://")) return null;
  let path: string;
  try {
    path = address.slice("file://".length).split("/").map(decodeURIComponent).join("/");
  } catch {
    return null;
  }
  const prefix = `${normalFolder(folder)}/`;
  return path.startsWith(prefix) && path.length > prefix.length ? path.slice(prefix.length) : null;
}

export function languageIdOf(path: string): string {
  return path.toLowerCase().endsWith(".bib") ? "bibtex" : "latex";
}
