import { usePackageLine } from "../preamble/packages";

export type EntryKind = "command" | "recipe" | "symbol" | "error";

/** A command, recipe, symbol or error note, in the one form that search and display know. */
export interface CheatEntry {
  id: string;
  kind: EntryKind;
  category: string;
  title: string;
  summary: string;
  packages: { name: string; options: string }[];
  /** Preamble lines besides the packages. They are added one by one, so each stands alone. */
  setup: string | null;
  /** The example that is shown and copied; for an error note, the corrected one. */
  code: string;
  /**
   * What is inserted in place of `code`, with placeholders written `${default text}`. It is empty
   * for an entry whose whole effect lies in the preamble.
   */
  template: string | null;
  /** A formula that shows the result. */
  math: string | null;
  /** A sentence that describes the result. */
  output: string | null;
  keywords: string[];
  causes: string[];
  fixes: string[];
  /** For an error note, an example that causes the message. */
  wrong: string | null;
}

/** LaTeX as the data files hold it: one line, or a list of lines. */
export type Lines = string | string[];

export function joinLines(lines: Lines): string {
  return [lines].flat().join("\n");
}

export function setupLines({ setup }: CheatEntry): string[] {
  return setup?.split("\n") ?? [];
}

/** Everything that the entry needs in the preamble, line by line. */
export function preambleLines(entry: CheatEntry): string[] {
  const packages = entry.packages.map(({ name, options }) => usePackageLine(name, options));
  return [...packages, ...setupLines(entry)];
}
