/** What every editor state is handed from above. A feature reads these facets and nothing else. */
import { Facet, type EditorState } from "@codemirror/state";
import type { BibEntry } from "@/latex/bibtex/entries";
import type { DocumentModel } from "@/latex/document/types";
import { NO_NOTE_COUNTING } from "@/latex/citations/note-numbers";
import { citationFamily } from "@/latex/presets/citation-styles";
import type { CitationMark } from "@/latex/readers/build-marks";
import type { Definition } from "@/session/language-server/client";
import type { CompletionItem, ServerPosition } from "@/session/language-server/completion-items";
import type { Citing } from "@/session/references/references.svelte";
import type { ReferenceSuggestions } from "@/session/references/suggestions";
import type { Session } from "@/session/session.svelte";
import { NO_DEFINITIONS, type ProjectDefinitions } from "@/session/structure/definitions";
import type { EditorMode } from "@/settings/editor-modes";
import type { IncludedFiles } from "./includes/included-files";
import type { PendingEdits } from "./pending-edits";
import type { SpellProvider } from "./spelling/provider";

/** Which file a state edits, and how it is shown. */
export interface FileSetup {
  path: string;
  /** The project's main file. */
  root: string | null;
  mode: EditorMode;
  /** Whether this is an included file, shown inside another editor. */
  nested: boolean;
}

/**
 * What is known of the project as a whole. A member keeps its identity for as long as it is
 * unchanged, so a feature finds out with `!==` whether to draw again.
 */
export interface ProjectData extends ProjectDefinitions {
  /** Numbers, contents lists and switched-off files; null without a main file. */
  model: DocumentModel | null;
  bibliography: ReadonlyMap<string, BibEntry>;
  citing: Citing;
  /** Relative to the main file's folder. */
  bibFiles: readonly string[];
  /** The printed number of each label, as of the last build. */
  labels: ReadonlyMap<string, string>;
  citationMarks: ReadonlyMap<string, CitationMark>;
}

/** What the editor asks of the window around it. */
export interface EditorShell {
  /** The user is typing, as opposed to pasting or running a command. */
  onTyping(): void;
  /** The editor is about to show a place, so whatever covers it should go. */
  showEditor(): void;
  /** Shows the project's bibliography, in a window that has a panel for it. */
  manageBibliography?: () => void;
  /** Opens the document settings, in a window that has them. */
  openDocumentSettings?: () => void;
  /** The spelling dictionary in use; none while spelling is off. */
  spelling?: () => SpellProvider | null;
  /** The language server's completions at a place of a file; empty without a server. */
  complete?(path: string, position: ServerPosition, before: string): Promise<CompletionItem[]>;
  /** Where the name at a place is defined, as the language server knows it. */
  definition?(path: string, position: ServerPosition): Promise<Definition | null>;
  /** The sources and labels that a citation or a reference can name, with what tells them apart. */
  references?: ReferenceSuggestions;
}

/** The ways out of an editor state. */
export interface EditorHost {
  /** Other files' texts, edits of the main file's preamble, the build, notices. */
  session: Session;
  shell: EditorShell;
  includes: IncludedFiles;
  /** The widgets holding typed text that the document or a file doesn't have yet. */
  pendingEdits: PendingEdits;
  /** Shows a file, at `line` when given, and focuses it. */
  open(path: string, line?: number): Promise<void>;
}

const NO_PROJECT: ProjectData = {
  ...NO_DEFINITIONS,
  model: null,
  bibliography: new Map(),
  citing: {
    family: citationFamily("numeric"),
    commands: "latex",
    german: false,
    keys: [],
    notes: NO_NOTE_COUNTING,
  },
  bibFiles: [],
  labels: new Map(),
  citationMarks: new Map(),
};

/** A facet with one provider. Its fallback lets a feature be tested on a bare state. */
function handedDown<Value>(fallback: Value): Facet<Value, Value> {
  return Facet.define({ combine: (values) => values.at(0) ?? fallback });
}

export const fileSetup = handedDown<FileSetup>({
  path: "main.tex",
  root: "main.tex",
  mode: "source",
  nested: false,
});

export const projectData = handedDown(NO_PROJECT);

export const editorHost = handedDown<EditorHost | null>(null);

/** Whether the selection lies in a cell of a table grid, which takes only what fits on a line. */
export const inTableCell = handedDown<(state: EditorState) => boolean>(() => false);

/** Where the cursor starts in a file that opens for the first time; a rich mode provides it. */
export const startPosition = handedDown<(state: EditorState) => number>(() => 0);
