import { failureText } from "@/bridge/failure";
import type { SubmissionOptions, SubmissionPlan } from "@/bridge/submission";
import { count, fileSize } from "@/kit/format";
import { fileName } from "@/kit/paths";
import catalogue from "./destinations.json";

export type Option = keyof SubmissionOptions;
export type Preset = "arxiv" | "journal";
/** A preset's name, or "custom" for any other choice of options. */
export type Destination = Preset | "custom";

interface PresetEntry {
  destination: Preset;
  label: string;
  options: SubmissionOptions;
}

export const PRESETS = catalogue.presets as readonly PresetEntry[];
export const SWITCHES = catalogue.switches as readonly {
  option: Option;
  label: string;
  hint: string;
}[];

/** What the packager needs from the core and the shell. */
export interface PackagerServices {
  plan(options: SubmissionOptions): Promise<SubmissionPlan>;
  write(options: SubmissionOptions, target: string): Promise<unknown>;
  /** Asks where to save; null when the user cancels. */
  pickTarget(suggestedName: string): Promise<string | null>;
  /** Saves the open files, so that the package holds what the editor shows. */
  prepare(): Promise<void>;
}

/** The first preset whose options are all these, else "custom". */
export function destinationOf(options: SubmissionOptions): Destination {
  const matches = ({ options: preset }: PresetEntry) =>
    SWITCHES.every(({ option }) => preset[option] === options[option]);
  return PRESETS.find(matches)?.destination ?? "custom";
}

export function archiveName(projectName: string, destination: Destination): string {
  return `${projectName}-${destination === "arxiv" ? "arxiv" : "submission"}.zip`;
}

/** "3 files, 48 KB". */
export function contentsHeading({ files, totalSize }: SubmissionPlan): string {
  return `${count(files.length, "file")}, ${fileSize(totalSize)}`;
}

function presetOptions(destination: Preset): SubmissionOptions {
  const found = PRESETS.find((preset) => preset.destination === destination);
  return { ...(found ?? PRESETS[0]).options };
}

/**
 * The submission dialog's state: the options, the plan that follows them, and the saving of the
 * archive. Every change plans again; an answer to an older request is dropped.
 */
export class SubmissionPackager {
  destination = $state<Destination>("arxiv");
  options = $state<SubmissionOptions>(presetOptions("arxiv"));
  /** The last plan stays while the next one is worked out. */
  plan = $state.raw<SubmissionPlan | null>(null);
  planning = $state(false);
  saving = $state(false);
  error = $state("");
  /** Where the archive went, until something changes. */
  savedPath = $state<string | null>(null);

  readonly #services: PackagerServices;
  readonly #projectName: string;
  #requests = 0;
  /** Counts the changes of options, so that a save can tell whether its line still holds. */
  #changes = 0;

  constructor(projectName: string, services: PackagerServices) {
    this.#projectName = projectName;
    this.#services = services;
  }

  get canSave(): boolean {
    return this.plan !== null && !this.planning && !this.saving;
  }

  get savedName(): string | null {
    return this.savedPath === null ? null : fileName(this.savedPath);
  }

  async replan(): Promise<void> {
    const request = ++this.#requests;
    this.planning = true;
    this.error = "";
    const options = { ...this.options };
    try {
      await this.#services.prepare();
      const plan = await this.#services.plan(options);
      if (request === this.#requests) this.plan = plan;
    } catch (failure) {
      if (request === this.#requests) this.error = failureText(failure);
    } finally {
      if (request === this.#requests) this.planning = false;
    }
  }

  choose(destination: Destination): Promise<void> {
    if (destination === "custom") return Promise.resolve();
    this.options = presetOptions(destination);
    return this.#changed();
  }

  toggle(option: Option): Promise<void> {
    this.options = { ...this.options, [option]: !this.options[option] };
    return this.#changed();
  }

  async save(): Promise<void> {
    if (!this.canSave) return;
    const target = await this.#services.pickTarget(
      archiveName(this.#projectName, this.destination),
    );
    if (target === null) return;
    this.saving = true;
    this.error = "";
    const changes = this.#changes;
    try {
      await this.#services.prepare();
      await this.#services.write({ ...this.options }, target);
      // An archive of options that were changed meanwhile isn't what the dialog now shows.
      if (changes === this.#changes) this.savedPath = target;
    } catch (failure) {
      this.error = failureText(failure);
    } finally {
      this.saving = false;
    }
  }

  #changed(): Promise<void> {
    this.#changes++;
    this.destination = destinationOf(this.options);
    this.savedPath = null;
    return this.replan();
  }
}
