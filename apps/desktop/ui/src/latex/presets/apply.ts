import {
  findPresetLine,
  type RegionKind,
  writeMarkedBlock,
  writePresetLine,
} from "../generated-regions";
import { applyChanges, type Change, removeWithLine } from "../scan/changes";
import { endsLine, lineEnd, startsLine, withLineIfAlone } from "../scan/lines";
import type { Range } from "../scan/ranges";
import type { Command } from "../scan/scanner";
import { cleanMeta, type DocumentMeta } from "./meta";
import { normaliseValues, type OptionValues } from "./options";
import type { Preset } from "./presets";
import { BIBLATEX_PACKAGES } from "./render-bibliography";
import { Survey } from "./survey";

export interface PresetChoice {
  preset: Preset;
  options?: OptionValues;
  /** Replaces what the document's title page says now. */
  meta?: DocumentMeta;
  /** The project's `.bib` files. */
  bibFiles: readonly string[];
}

export interface AppliedPreset {
  text: string;
  /** The managed blocks that had been edited by hand. */
  edited: RegionKind[];
}

/** Puts whole lines in the place of `range`. Text that shares its line is kept on lines of its own. */
function replaceByLines(text: string, range: Range, lines: string): Change {
  const lead = lines && !startsLine(text, range.from) ? "\n" : "";
  return { ...withLineIfAlone(text, range), insert: lead + lines };
}

function insertLines(text: string, from: number, lines: string): Change {
  return { from, insert: from === 0 || text[from - 1] === "\n" || !lines ? lines : `\n${lines}` };
}

function bibliographyCommands({ own }: Survey, within: Range): Command[] {
  return [
    ...own.commands(["bibliographystyle", "bibliography"], "om", within),
    ...own.commands("printbibliography", "o", within),
  ].sort((a, b) => a.from - b.from);
}

function preambleChanges(survey: Survey, presetLine: string, block: string): Change[] {
  const { text, own, preamble } = survey;
  const existing = survey.block("PREAMBLE");
  const oldLine = findPresetLine(text);
  if (existing && oldLine && oldLine.from < existing.from) {
    return [replaceByLines(text, oldLine, presetLine), replaceByLines(text, existing, block)];
  }
  const handWritten = existing
    ? []
    : [...own.commands(["title", "author", "date"], "om", preamble), survey.titleInBody()];
  const replaced = existing ?? own.first("documentclass", "omo", preamble);
  const lines = presetLine + block;
  return [
    replaced ? replaceByLines(text, replaced, lines) : insertLines(text, 0, lines),
    ...[oldLine, ...handWritten].flatMap((range) => (range ? removeWithLine(text, range) : [])),
  ];
}

/** With biblatex, `\bibliography` in the preamble names the sources, and so it stays. */
function strayBibliographyChanges(survey: Survey): Change[] {
  const biblatex = survey.ownPackages().some((name) => BIBLATEX_PACKAGES.includes(name));
  return bibliographyCommands(survey, survey.preamble)
    .filter((command) => !biblatex || command.name !== "bibliography")
    .map((command) => removeWithLine(survey.text, command));
}

function titleChange(survey: Survey, block: string): Change {
  const { text, own, body } = survey;
  const replaced =
    survey.block("TITLE") ?? survey.frontMatter() ?? own.first("maketitle", "", body);
  if (replaced) return replaceByLines(text, replaced, block);
  const nextLine = Math.min(text.length, lineEnd(text, body.from) + 1);
  return insertLines(text, endsLine(text, body.from) ? nextLine : body.from, block);
}

function bibliographyChanges(survey: Survey, block: string): Change[] {
  const { text, body } = survey;
  const existing = survey.block("BIBLIOGRAPHY");
  const replaced = existing ? [existing] : bibliographyCommands(survey, body);
  if (replaced.length === 0) return [insertLines(text, body.to, block)];
  return replaced.map((range, index) => replaceByLines(text, range, index === 0 ? block : ""));
}

/** Writes the preset's blocks into a document. The user's packages and text stay as they are. */
export function applyPreset(text: string, choice: PresetChoice): AppliedPreset {
  const { preset, bibFiles } = choice;
  const survey = new Survey(text);
  const options = normaliseValues(preset.options, choice.options ?? {});
  const record = { id: preset.id, options, meta: cleanMeta(choice.meta ?? survey.meta()) };
  const userPackages = survey.ownPackages();
  const { preamble, title, bibliography } = preset.render(options, record.meta, {
    bibFiles,
    userPackages,
  });

  const changes = [
    ...preambleChanges(survey, writePresetLine(record), writeMarkedBlock("PREAMBLE", preamble)),
    ...strayBibliographyChanges(survey),
  ];
  if (survey.beginDocument) {
    // An abstract of the body moves into the title block, where the panel edits it.
    const abstract = survey.abstractInBody();
    if (abstract && record.meta.abstract && title.includes(record.meta.abstract)) {
      changes.push(removeWithLine(text, abstract));
    }
    changes.push(
      titleChange(survey, writeMarkedBlock("TITLE", title)),
      ...bibliographyChanges(
        survey,
        bibliography && writeMarkedBlock("BIBLIOGRAPHY", bibliography),
      ),
    );
  }
  const edited = survey.blocks.filter((block) => block.edited).map((block) => block.kind);
  return { text: applyChanges(text, changes), edited };
}
