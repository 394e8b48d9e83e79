import { encodeText, type DecodedText, type LineEnding } from "./line-endings";

/** Another program's text for a file that has unsaved edits. */
export interface Conflict {
  diskText: string;
  /** The user chose "Decide later": the file is not saved, and not asked about until they save. */
  deferred: boolean;
}

/** One open file. All its texts have "\n" line breaks, whatever the file on disk has. */
export class Buffer {
  path = $state("");
  /** The text last known to be on disk. */
  saved = $state("");
  /** The edited text. Change it through `Buffers`, which tells everyone who follows it. */
  current = $state("");
  conflict = $state.raw<Conflict | null>(null);
  /** "kept" is a missing file that the user wants written again. */
  presence = $state<"present" | "missing" | "kept">("present");
  /** Another program left bytes on disk that aren't UTF-8: nothing is saved until the user says. */
  notText = $state(false);
  lineEnding: LineEnding;
  /** The text before Orvu first saved over it, for the history. */
  firstVersion: string;

  readonly dirty = $derived(this.current !== this.saved || this.presence === "kept");

  constructor(path: string, { text, lineEnding }: DecodedText) {
    this.path = path;
    this.saved = this.current = this.firstVersion = text;
    this.lineEnding = lineEnding;
  }

  /** `text` as it would stand in this file on disk. */
  encode(text: string): string {
    return encodeText(text, this.lineEnding);
  }
}
