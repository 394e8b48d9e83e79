import { flushSync } from "svelte";
import { failureText } from "@/bridge/failure";
import type { ZoteroStatus } from "@/bridge/local-zotero";
import { count } from "@/kit/format";
import { mergeExport, type MergedExport } from "@/latex/bibtex/zotero-export";

export const BETTER_BIBTEX_INSTALLATION = "https://retorque.re/zotero-better-bibtex/installation/";

export type CitePhase = "probing" | "missing" | "waiting" | "adding" | "error";

/** The road to Zotero, as `localZoteroService` gives it. */
export interface LocalZotero {
  probe(): Promise<ZoteroStatus>;
  pick(): Promise<string[] | null>;
  cancel(): Promise<unknown>;
  exportRecords(keys: readonly string[], biblatex: boolean): Promise<string>;
}

export interface CiteDone extends Omit<MergedExport, "bib"> {
  target: string;
}

export interface CiterOptions {
  zotero: LocalZotero;
  /** The .bib file that new entries go to. */
  target: string;
  biblatex: boolean;
  /**
   * Gives the target the text that `rewrite` makes of its current one. Rejects, and writes
   * nothing, when the file exists but can't be read.
   */
  rewriteTarget(rewrite: (bib: string) => string): Promise<void>;
  /** The texts of the project's other bibliography files; those that can't be read are empty. */
  others(): string;
  /** Brings Orvu's window back in front of Zotero's. It may not be allowed to. */
  raiseWindow(): Promise<unknown>;
  onDone(done: CiteDone): void;
  onClose(): void;
}

/** What the dialog says in each phase. */
export function phaseText(
  phase: CitePhase,
  citer: Pick<ZoteroCiter, "status" | "error" | "target">,
) {
  switch (phase) {
    case "probing":
      return "Looking for Zotero...";
    case "missing":
      return citer.status === "noBetterBibtex"
        ? "Zotero is running, but Better BibTeX isn't installed. Orvu reads citations through that add-on."
        : "Zotero isn't running. Open Zotero with the Better BibTeX add-on, then try again.";
    case "waiting":
      return `Pick the references in Zotero's citation window and press Return. Orvu cites them at the cursor and adds new ones to ${citer.target}.`;
    case "adding":
      return `Adding the references to ${citer.target}...`;
    case "error":
      return citer.error;
  }
}

/** "Cited a, b", with what became of the entries. */
export function citedNotice({ cite, added, missing, target }: CiteDone): [string, string] {
  const details = [
    added.length > 0
      ? `Added ${count(added.length, "new entry", "new entries")} to ${target}.`
      : missing.length === 0
        ? "The bibliography already had every entry."
        : "",
    missing.length > 0
      ? `Zotero sent no usable entry for ${missing.join(", ")}, so ${missing.length === 1 ? "it wasn't" : "they weren't"} added.`
      : "",
  ];
  return [`Cited ${cite.join(", ")}`, details.filter(Boolean).join(" ")];
}

/** The steps of citing from Zotero: probe, pick, export, merge. Answers after closing are dropped. */
export class ZoteroCiter {
  phase = $state<CitePhase>("probing");
  status = $state<ZoteroStatus>("ready");
  error = $state("");
  readonly target: string;

  readonly #options: CiterOptions;
  #open = true;
  /** Each run counts; an answer of an earlier one is dropped. */
  #run = 0;

  constructor(options: CiterOptions) {
    this.#options = options;
    this.target = options.target;
  }

  get busy(): boolean {
    return this.phase === "probing" || this.phase === "adding";
  }

  get canRetry(): boolean {
    return this.phase === "missing" || this.phase === "error";
  }

  /** On opening, and for "Try again". */
  async run(): Promise<void> {
    const run = ++this.#run;
    const current = () => this.#open && run === this.#run;
    this.phase = "probing";
    this.error = "";
    try {
      const status = await this.#options.zotero.probe();
      if (!current()) return;
      if (status !== "ready") {
        this.status = status;
        this.phase = "missing";
        return;
      }
      this.phase = "waiting";
      const keys = await this.#options.zotero.pick();
      if (!current()) return;
      void this.#options.raiseWindow().catch(() => {
        // The window manager may refuse; the citation goes in all the same.
      });
      if (!keys || keys.length === 0) {
        this.close();
        return;
      }
      this.phase = "adding";
      const done = await this.#add(keys);
      if (!current()) return;
      // The focus goes back first: a table cell being edited takes a citation only once the
      // dialog no longer holds the focus.
      flushSync(() => this.close());
      this.#options.onDone(done);
    } catch (failure) {
      if (!current()) return;
      this.error = failureText(failure);
      this.phase = "error";
    }
  }

  /** Cancel, Escape, the scrim and the close button. A waiting pick is given up in Zotero. */
  close(): void {
    if (!this.#open) return;
    this.#open = false;
    if (this.phase === "waiting") {
      // Nothing waits for this pick any more; should the cancel fail, its answer is dropped.
      void this.#options.zotero.cancel().catch(() => {});
    }
    this.#options.onClose();
  }

  async #add(keys: string[]): Promise<CiteDone> {
    const { zotero, biblatex, target } = this.#options;
    const exported = await zotero.exportRecords(keys, biblatex);
    const result: { merged?: MergedExport } = {};
    await this.#options.rewriteTarget(
      (bib) => (result.merged = mergeExport(exported, keys, bib, this.#options.others())).bib,
    );
    if (!result.merged) throw new Error(`Orvu couldn't read ${target}.`);
    const { cite, added, missing } = result.merged;
    return { cite, added, missing, target };
  }
}
