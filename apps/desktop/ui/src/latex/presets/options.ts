import { CITATION_SETUPS, citationFamily, TOOL_NAMES } from "./citation-styles";
import specs from "./option-specs.json";
import { TYPEFACES } from "./typefaces";

export type OptionGroup = "page" | "type" | "structure" | "references";
export type OptionValues = Record<string, string>;

export interface Choice {
  value: string;
  label: string;
  description?: string;
}

interface OptionBase {
  id: string;
  label: string;
  description: string;
  group: OptionGroup;
  default: string;
}

export interface ChoiceOption extends OptionBase {
  kind: "choice" | "font" | "citation";
  choices: readonly Choice[];
}

export interface NumberOption extends OptionBase {
  kind: "number";
  min: number;
  max: number;
  step: number;
  unit: string;
  /** Shown only while another option has one of these values. */
  visibleWhen?: { option: string; values: string[] };
}

export type OptionSpec = ChoiceOption | NumberOption;

const CITATION_CHOICES = CITATION_SETUPS.map(({ value, family, tool }): Choice => {
  const { label, description } = citationFamily(family);
  return { value, label, description: `${description} Built with ${TOOL_NAMES[tool]}.` };
});

const DECIMAL = /^\s*-?(?:\d+(?:\.\d*)?|\.\d+)\s*$/;

/** The option filed as `key` in `option-specs.json`, with a preset's own default if it has one. */
export function optionSpec(key: string, defaults: Partial<OptionValues>): OptionSpec {
  const filed = (specs as Record<string, unknown>)[key] as OptionSpec;
  const spec = { ...filed, default: defaults[filed.id] ?? filed.default };
  if (spec.kind === "font") return { ...spec, choices: TYPEFACES };
  if (spec.kind === "citation") return { ...spec, choices: CITATION_CHOICES };
  return spec;
}

function normaliseNumber({ min, max, step, ...spec }: NumberOption, stored: string): string {
  if (!DECIMAL.test(stored)) return spec.default;
  const clamp = (value: number) => Math.min(max, Math.max(min, value));
  const steps = Math.round((clamp(Number(stored)) - min) / step);
  return String(Number(clamp(min + steps * step).toFixed(4)));
}

function normaliseChoice(spec: ChoiceOption, stored: string): string {
  // Older documents call the normal margins "default".
  const value = spec.id === "margins" && stored === "default" ? "normal" : stored;
  return spec.choices.some((choice) => choice.value === value) ? value : spec.default;
}

/** The value that the option can really have, nearest to `stored`. */
export function normaliseValue(spec: OptionSpec, stored: string = spec.default): string {
  return spec.kind === "number" ? normaliseNumber(spec, stored) : normaliseChoice(spec, stored);
}

/** A valid value for every option. Keys that no option has are kept as they are. */
export function normaliseValues(
  options: readonly OptionSpec[],
  stored: OptionValues,
): OptionValues {
  const known = Object.fromEntries(
    options.map((spec) => [spec.id, normaliseValue(spec, stored[spec.id])]),
  );
  // Spreading `known` first keeps the options' order, which shows in the preset line.
  return { ...known, ...stored, ...known };
}
