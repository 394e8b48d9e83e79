import { fnv1aHex } from "@/latex/scan/hash";

export interface TextFile {
  path: string;
  contents: string;
}

/** Tells whether the user has changed their copy of the guide. Line endings don't count. */
export function fingerprint(files: readonly TextFile[]): string {
  const entries = files
    .toSorted((a, b) => (a.path < b.path ? -1 : 1))
    .map(({ path, contents }) => `${path}\0${contents.replaceAll("\r\n", "\n")}`);
  return `${entries.length}:${fnv1aHex(entries.join("\0"))}`;
}
