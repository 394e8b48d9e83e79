import { findPresetLine } from "../generated-regions";
import { membersOf } from "../json-members";
import { cleanMeta, type DocumentMeta } from "./meta";
import type { OptionValues } from "./options";
import { findPreset, type Preset } from "./presets";

/** What a document's preset line remembers. */
export interface PresetRecord {
  preset: Preset;
  /** As stored, not yet normalised. */
  options: OptionValues;
  meta: DocumentMeta;
}

/** Null unless the text has a preset line that names a known preset. */
export function readPresetRecord(text: string): PresetRecord | null {
  const record = findPresetLine(text)?.record;
  const preset = record && findPreset(record.id);
  if (!preset) return null;
  const options = Object.entries(membersOf(record.options)).filter(
    (entry): entry is [string, string] => typeof entry[1] === "string",
  );
  return { preset, options: Object.fromEntries(options), meta: cleanMeta(record.meta) };
}
