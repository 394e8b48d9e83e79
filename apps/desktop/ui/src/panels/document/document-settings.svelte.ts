import type { PendingEdits } from "@/editor/pending-edits";
import { historyStep } from "@/kit/field-history";
import { applyPreset } from "@/latex/presets/apply";
import { CITATION_FAMILIES, CITATION_GROUPS } from "@/latex/presets/citation-styles";
import { emptyMeta, type Author, type DocumentMeta } from "@/latex/presets/meta";
import {
  normaliseValue,
  normaliseValues,
  type ChoiceOption,
  type NumberOption,
  type OptionGroup,
  type OptionSpec,
  type OptionValues,
} from "@/latex/presets/options";
import type { Preset } from "@/latex/presets/presets";
import { readPresetRecord } from "@/latex/presets/record";
import { isEscaped } from "@/latex/scan/characters";
import { Survey } from "@/latex/presets/survey";
import { presetWarnings, type PresetWarning } from "@/latex/presets/warnings";

export const OPTION_DELAY_MS = 120;
export const META_DELAY_MS = 450;

const GROUPS: { id: OptionGroup; label: string }[] = [
  { id: "page", label: "Page" },
  { id: "type", label: "Type" },
  { id: "structure", label: "Structure" },
  { id: "references", label: "References" },
];

/** What the panel edits, as the main file's text says it now. */
interface Loaded {
  preset: Preset;
  values: OptionValues;
  meta: DocumentMeta;
  /** Tells one state of the file from another. */
  spelled: string;
}

/**
 * The preset's options and the title page as the text has them. The title page is read from the
 * blocks too, so that what was edited there by hand is what the panel keeps.
 */
function load(source: string): Loaded | null {
  const record = readPresetRecord(source);
  if (!record) return null;
  const meta = new Survey(source).meta();
  const values = normaliseValues(record.preset.options, record.options);
  const spelled = JSON.stringify([record.preset.id, record.options, meta]);
  return { preset: record.preset, values, meta, spelled };
}

/** The option groups in order, each with the options that show. */
export function optionGroups(preset: Preset, values: OptionValues) {
  const shows = (spec: OptionSpec) =>
    spec.kind !== "number" ||
    !spec.visibleWhen ||
    spec.visibleWhen.values.includes(values[spec.visibleWhen.option]);
  return GROUPS.map(({ id, label }) => ({
    label,
    options: preset.options.filter((spec) => spec.group === id && shows(spec)),
  })).filter((group) => group.options.length > 0);
}

/** Whether a choice fits on one row of segments. */
export function asSegments({ choices }: ChoiceOption): boolean {
  return (
    choices.length <= 3 || (choices.length === 4 && choices.every(({ label }) => label.length <= 8))
  );
}

function decimals(step: number): number {
  return String(step).split(".")[1]?.length ?? 0;
}

/** A typed number, on the option's grid and in its range; `current` when it reads as none. */
export function typedNumber(spec: NumberOption, typed: string, current: string): string {
  const text = typed.trim().replace(",", ".");
  if (!/^-?(?:\d+(?:\.\d*)?|\.\d+)$/.test(text)) return current;
  return formatNumber(spec, Number(text));
}

/** The value one step up or down. */
export function steppedNumber(spec: NumberOption, current: string, direction: 1 | -1): string {
  return formatNumber(spec, Number(current) + direction * spec.step);
}

function formatNumber({ min, max, step }: NumberOption, value: number): string {
  const snapped = min + Math.round((Math.min(max, Math.max(min, value)) - min) / step) * step;
  return String(Number(Math.min(max, snapped).toFixed(decimals(step))));
}

/** Fields where Ctrl+Z takes back the field's own typing, as in any field. */
const TEXT_FIELD =
  'textarea, [contenteditable=""], [contenteditable="true"], input:not([type=checkbox], [type=radio], [type=button], [type=range], [type=submit], [type=reset])';

/** The undo or redo that a key press asks of the file, or null; never from a text field. */
export function historyKey(event: KeyboardEvent): "undo" | "redo" | null {
  if (event.target instanceof Element && event.target.closest(TEXT_FIELD)) return null;
  return historyStep(event);
}

/** The citation families by group, for the picker. */
export function familyGroups() {
  return CITATION_GROUPS.map((group) => ({
    ...group,
    families: CITATION_FAMILIES.filter((family) => family.group === group.id),
  })).filter((group) => group.families.length > 0);
}

/** The title page as the preset writes it: trimmed, with empty authors and keywords dropped. */
export function cleanedMeta(meta: DocumentMeta, keywords: string): DocumentMeta {
  const author = ({ name, affiliation, email, country }: Author): Author => {
    const cleaned = { name: clean(name), affiliation: clean(affiliation), email: clean(email) };
    return country?.trim() ? { ...cleaned, country: clean(country) } : cleaned;
  };
  return {
    ...meta,
    title: clean(meta.title),
    abstract: clean(meta.abstract),
    authors: meta.authors.filter(({ name }) => name.trim() !== "").map(author),
    keywords: keywords.split(",").map(clean).filter(Boolean),
  };
}

/**
 * A field's text trimmed, and without a backslash that ends it alone: half a command being typed,
 * it would escape the brace that closes the value. The field keeps it until the command is whole.
 */
function clean(text: string): string {
  const trimmed = text.trim();
  return isEscaped(trimmed, trimmed.length) ? trimmed.slice(0, -1).trimEnd() : trimmed;
}

/**
 * The state of the Document panel: the values being edited, which follow the main file, and the
 * writes that follow the edits after a pause.
 */
export class DocumentSettings {
  preset = $state.raw<Preset | null>(null);
  values = $state<OptionValues>({});
  meta = $state<DocumentMeta>(emptyMeta());
  keywords = $state("");

  readonly #source: () => string;
  readonly #bibFiles: () => readonly string[];
  readonly #onApply: (text: string) => void;
  readonly #pendingEdits: PendingEdits | undefined;
  /** The file's state that the panel last loaded or wrote; an undo leads away from it. */
  #seen: string | null = null;
  #timer: ReturnType<typeof setTimeout> | null = null;
  /** Writes a waiting change before the project closes, which may come before the pause ends. */
  readonly #handOver = () => this.flush();

  /** While a change waits, it waits in `pendingEdits` too, to be asked for before a close. */
  constructor(
    source: () => string,
    bibFiles: () => readonly string[],
    onApply: (text: string) => void,
    pendingEdits?: PendingEdits,
  ) {
    this.#source = source;
    this.#bibFiles = bibFiles;
    this.#onApply = onApply;
    this.#pendingEdits = pendingEdits;
    this.sync();
  }

  get waiting(): boolean {
    return this.#timer !== null;
  }

  /** Takes the values from the text when it changed other than by the panel's own writes. */
  sync(): void {
    if (this.#timer !== null) return;
    const loaded = load(this.#source());
    if (!loaded) {
      this.preset = null;
      this.#seen = null;
      return;
    }
    if (loaded.spelled === this.#seen) return;
    this.#seen = loaded.spelled;
    this.preset = loaded.preset;
    this.values = loaded.values;
    this.meta = loaded.meta;
    this.keywords = loaded.meta.keywords.join(", ");
  }

  warnings(biber: boolean): PresetWarning[] {
    if (!this.preset) return [];
    const choice = {
      preset: this.preset,
      options: this.values,
      meta: cleanedMeta(this.meta, this.keywords),
      bibFiles: this.#bibFiles(),
    };
    return presetWarnings(this.#source(), choice, biber).filter(
      (warning) => warning.option !== "citations",
    );
  }

  setOption(spec: OptionSpec, value: string): void {
    const normal = normaliseValue(spec, value);
    if (this.values[spec.id] === normal) return;
    this.values[spec.id] = normal;
    this.#schedule(OPTION_DELAY_MS);
  }

  /** Call after any edit of `meta` or `keywords`. */
  edited(): void {
    this.#schedule(META_DELAY_MS);
  }

  addAuthor(): void {
    this.meta.authors.push({ name: "", affiliation: "", email: "" });
    this.edited();
  }

  removeAuthor(index: number): void {
    this.meta.authors.splice(index, 1);
    this.edited();
  }

  /** Writes a waiting change at once. */
  flush(): void {
    if (this.#timer !== null) this.apply();
  }

  apply(): void {
    if (this.#timer !== null) clearTimeout(this.#timer);
    this.#timer = null;
    this.#pendingEdits?.release(this.#handOver);
    if (!this.preset) return;
    const source = this.#source();
    const { text } = applyPreset(source, {
      preset: this.preset,
      options: $state.snapshot(this.values),
      meta: cleanedMeta($state.snapshot(this.meta), this.keywords),
      bibFiles: this.#bibFiles(),
    });
    this.#seen = load(text)?.spelled ?? null;
    if (text !== source) this.#onApply(text);
  }

  #schedule(delay: number): void {
    if (this.#timer !== null) clearTimeout(this.#timer);
    this.#timer = setTimeout(() => this.apply(), delay);
    this.#pendingEdits?.hold(this.#handOver);
  }
}
