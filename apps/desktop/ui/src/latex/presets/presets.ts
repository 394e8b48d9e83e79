import { type CitationSetup, citationSetup } from "./citation-styles";
import type { DocumentMeta } from "./meta";
import { normaliseValues, type OptionSpec, optionSpec, type OptionValues } from "./options";
import { PreambleBuilder } from "./preamble-builder";
import entries from "./presets.json";
import { renderArticle, renderBook, renderThesis } from "./render-free-layouts";
import { renderAcm, renderElsevier, renderIeee, renderLncs } from "./render-journals";
import { joinPresent, type Renderer } from "./rendering";

export interface RenderContext {
  /** The project's `.bib` files, with their extension. */
  bibFiles: readonly string[];
  /** What the user's own preamble loads. */
  userPackages: readonly string[];
}

export interface RenderedPreset {
  preamble: string;
  title: string;
  bibliography: string;
}

/** A look for a document: its preamble, its title block and its bibliography commands. */
export interface Preset {
  id: string;
  name: string;
  description: string;
  details: string[];
  category: "papers" | "books" | "journals";
  className: string;
  chapters: boolean;
  options: OptionSpec[];
  forbiddenPackages: string[];
  /** The document classes for which this preset is the natural choice. */
  suggestedFor: string[];
  /** Commands that no other preset's class has. */
  ownCommands: string[];
  usesBiber(values: OptionValues): boolean;
  render(values: OptionValues, meta: DocumentMeta, context: RenderContext): RenderedPreset;
}

const RENDERERS: Record<string, Renderer> = {
  article: renderArticle,
  thesis: renderThesis,
  book: renderBook,
  ieee: renderIeee,
  acm: renderAcm,
  lncs: renderLncs,
  elsevier: renderElsevier,
};

/** The setup that `values` choose; null when the preset leaves no such choice. */
export function chosenSetup(preset: Preset, values: OptionValues): CitationSetup | null {
  const offered = preset.options.some((option) => option.kind === "citation");
  return offered ? citationSetup(values.citations) : null;
}

function makePreset({ defaults, ...entry }: (typeof entries)[number]): Preset {
  const options = entry.options.map((key) => optionSpec(key, defaults));
  const preset: Preset = {
    ...entry,
    category: entry.category as Preset["category"],
    options,
    usesBiber: (values) => chosenSetup(preset, values)?.tool === "biber",
    render(values, meta, { bibFiles, userPackages }) {
      const preamble = new PreambleBuilder(userPackages);
      const { title, bibliography } = RENDERERS[entry.id]({
        className: entry.className,
        values: normaliseValues(options, values),
        defaults: normaliseValues(options, {}),
        meta,
        bibFiles,
        preamble,
      });
      return { preamble: preamble.toString(), title: joinPresent(title, "\n"), bibliography };
    },
  };
  return preset;
}

export const PRESETS: readonly Preset[] = entries.map(makePreset);

export function findPreset(id: string): Preset | null {
  return PRESETS.find((preset) => preset.id === id) ?? null;
}

/** The preset that comes closest to a document of class `className`. */
export function suggestedPreset(className: string): Preset | null {
  return PRESETS.find((preset) => preset.suggestedFor.includes(className)) ?? null;
}
