import type { PackageUse } from "./preamble/packages";
import type { Change } from "./scan/changes";

/** Preamble text that is needed once. */
export interface SetupSnippet {
  text: string;
  /** A text whose presence in the preamble means the snippet is there. By default `text` itself. */
  present?: string;
}

/** What a piece of LaTeX needs of the main file's preamble; `preambleAdditions` provides it. */
export interface PreambleNeeds {
  packages?: readonly (string | PackageUse)[];
  /** The printed name of each theorem environment. */
  theorems?: Readonly<Record<string, string>>;
  setup?: readonly SetupSnippet[];
}

/** An edit of one file, with what the edited text needs in order to build. */
export interface EditResult extends PreambleNeeds {
  changes: Change[];
  /** Where the cursor goes, in the changed text. */
  cursor?: number;
}
