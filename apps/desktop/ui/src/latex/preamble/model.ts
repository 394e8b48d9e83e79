// The preamble as a list of entries. Each editing operation beside this file answers the new
// preamble text, which is `source` itself when the edit is refused.

import type { Range } from "../scan/ranges";

export interface ListItem extends Range {
  value: string;
}

/** A list between brackets or braces; its range leaves them out. */
export interface CommaList extends Range {
  items: ListItem[];
}

interface Entry extends Range {
  /** Written by a layout preset, and so not to be edited here. */
  managed: boolean;
}

/** A command that takes `[options]` right after its name. */
export interface LoadingCommand extends Entry {
  commandEnd: number;
  options: CommaList | null;
}

export interface DocumentClass extends LoadingCommand {
  name: string;
  nameSpan: Range;
}

export interface PackageCommand extends LoadingCommand {
  command: "usepackage" | "RequirePackage";
  names: CommaList;
  /** The release date after the names, with its brackets. */
  tail: string;
}

/** One loaded package; its range is that of its name. */
export interface Package extends Entry {
  name: string;
  options: string;
  /** An index into `commands`. */
  command: number;
  /** Its place among the names of that command. */
  index: number;
}

export const MACRO_KINDS = [
  "newcommand",
  "renewcommand",
  "providecommand",
  "DeclareMathOperator",
] as const;
export type MacroKind = (typeof MACRO_KINDS)[number];

export interface PreambleMacro extends Entry {
  kind: MacroKind;
  star: boolean;
  /** The defining command without its backslash and star. */
  kindSpan: Range;
  /** With its backslash. */
  name: string;
  nameSpan: Range;
  /** After the name and the brace that closes it. */
  nameEnd: number;
  args: number;
  /** `[2]` and the `[default]` after it. */
  argsSpan: Range | null;
  optional: string | null;
  definition: string;
  definitionSpan: Range;
}

/** A run of lines that are none of the above. */
export interface OtherRun extends Range {
  text: string;
  /** How many of its lines are not blank. */
  lines: number;
}

export interface Preamble {
  source: string;
  end: number;
  documentClass: DocumentClass | null;
  commands: PackageCommand[];
  packages: Package[];
  macros: PreambleMacro[];
  other: OtherRun[];
  managed: (Range & { presetId: string | null }) | null;
}
