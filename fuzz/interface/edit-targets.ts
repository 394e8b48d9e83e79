// The other edits: slash menu, header, presets, review marks, paths, bibliography, formats, preamble.

import { appendEntry, prepareEntry } from "@/latex/bibtex/adding";
import {
  readBibItems,
  stringNames,
  type EntryItem,
  type ItemField,
} from "@/latex/bibtex/bib-items";
import { automaticKey, problemOf, workingCopyOf, writeEntry } from "@/latex/bibtex/bib-writing";
import { convertBibitems } from "@/latex/bibtex/from-bibitem";
import { toggleFormat, toggleInlineMath, type Format } from "@/latex/format/inline-format";
import { HeaderProvider } from "@/latex/header/header";
import type { HeaderField } from "@/latex/header/field-text";
import { isBalanced, isCommandName, isOptionText, isPackageName } from "@/latex/preamble/checks";
import {
  addClassOption,
  changeClassOption,
  removeClassOption,
  setClass,
} from "@/latex/preamble/document-class";
import { addMacro, changeMacro, removeMacro, type MacroDraft } from "@/latex/preamble/macros";
import { MACRO_KINDS } from "@/latex/preamble/model";
import { setOther } from "@/latex/preamble/other-lines";
import {
  addPackage,
  movePackage,
  removePackage,
  setPackageOptions,
} from "@/latex/preamble/packages";
import { parsePreamble, readPreamble } from "@/latex/preamble/read";
import { applyPreset } from "@/latex/presets/apply";
import { PRESETS } from "@/latex/presets/presets";
import { countReferences, referenceContext, referenceEdits } from "@/latex/references";
import { acceptMarks, reviewMarks, writeMark, type ReviewKind } from "@/latex/review-marks";
import { lineStart } from "@/latex/scan/lines";
import { placedTemplate, rankEntries, slashEntries, slashQuery } from "@/latex/slash/entries";
import { applied, expect, expectRanges, readAgain, step } from "./checks";
import { LatexLike } from "./latex-like";
import type { Random } from "./random";
import type { Target } from "./targets";

export const slashTarget: Target = {
  name: "slash menu",
  run(text, random) {
    const line = text.slice(lineStart(text, random.below(text.length + 1))).split("\n")[0];
    const query = slashQuery(`${line}/${LatexLike.fragment(random, 6)}`);
    const entries = rankEntries(slashEntries([]), query ?? "");
    for (let count = 0; count < 3 && entries.length > 0; count++) {
      const entry = random.pick(entries);
      step(`placing ${entry.id}`, () => readAgain(placedTemplate(entry.template, line)));
    }
  },
};

const ignore = () => undefined;

export const headerTarget: Target = {
  name: "header and presets",
  run(text, random) {
    const header = new HeaderProvider(
      {
        path: () => "main.tex",
        definitions: () => new Map(),
        bibFiles: () => ["refs.bib"],
        openLayout: ignore,
        openDefinition: ignore,
        editDefinition: ignore,
      },
      () => new Date(2026, 0, 2),
    );
    const field = random.pick<HeaderField>(["title", "authors", "date", "abstract"]);
    const value = LatexLike.fragment(random);
    const written = step(`writing ${JSON.stringify(value)} as the ${field}`, () =>
      header.write(text, field, value),
    );
    if (written !== null)
      step("the header after writing", () => {
        readAgain(written);
        header.read(written);
      });
    const preset = random.pick(PRESETS);
    const choice = { preset, bibFiles: ["refs.bib"] };
    step(`applying the preset ${preset.id}`, () => {
      const once = applyPreset(text, choice).text;
      readAgain(once);
      header.read(once);
      applyPreset(once, choice);
    });
  },
};

export const reviewTarget: Target = {
  name: "review marks",
  run(text, random) {
    const marks = reviewMarks(text);
    expectRanges(marks, text.length);
    for (const accept of [true, false])
      step(accept ? "accepting" : "rejecting", () => readAgain(acceptMarks(text, marks, accept)));
    const from = random.below(text.length + 1);
    const to = random.between(from, Math.min(text.length, from + 80));
    const kind = random.pick<ReviewKind>(["added", "deleted", "replaced", "comment", "highlight"]);
    step(`marking ${from}..${to} as ${kind}`, () => {
      const mark = writeMark(
        kind,
        text.slice(from, to),
        random.chance(0.5) ? LatexLike.fragment(random, 8) : null,
        LatexLike.fragment(random, 10),
      );
      const after = applied(text, [{ from, to, insert: mark }]);
      const again = reviewMarks(after);
      expectRanges(again, after.length);
      acceptMarks(after, again, random.chance(0.5));
    });
  },
};

export const referencesTarget: Target = {
  name: "path references",
  run(text, random) {
    const named = [
      ...text.matchAll(
        /\\(?:input|include|includegraphics|subfile|lstinputlisting|bibliography|addbibresource)(?:\[[^\]]*\])?\{([^}]*)\}/g,
      ),
    ].map((match) => match[1]);
    const paths = [...named, "a/x.tex", "figures/plot.pdf", "refs.bib", "chapters/one.tex"];
    const from = random.pick(paths);
    const move = {
      from,
      to: random.pick([
        `moved/${from}`,
        "b",
        "../out.tex",
        LatexLike.fragment(random, 10),
        from.split("/").at(-1) ?? "",
      ]),
    };
    const context = referenceContext(
      { path: random.pick(["main.tex", "sub/main.tex"]), text },
      paths.map((path) => (/\.\w+$/.test(path) ? path : `${path}.tex`)),
    );
    step(`moving ${JSON.stringify(move)}`, () => {
      const changes = referenceEdits(text, move, context);
      readAgain(applied(text, changes));
      countReferences([{ path: "main.tex", text }], move, context);
    });
  },
};

export const bibliographyTarget: Target = {
  name: "bibliography entries",
  run(text, random) {
    const items = readBibItems(text);
    expectRanges(items, text.length);
    const entries = items.filter((item): item is EntryItem => item.kind === "entry");
    const strings = stringNames(items);
    for (const entry of entries.slice(0, 3)) {
      const copy = workingCopyOf(entry);
      if (copy.fields.length > 0 && random.chance(0.5)) {
        // As the entry editor changes a field: its new value is written afresh.
        const field = random.pick(copy.fields);
        field.value = LatexLike.fragment(random);
        delete field.raw;
      }
      if (problemOf(copy) !== null) continue;
      step(`writing the entry ${entry.key}`, () => {
        const written = writeEntry(copy, strings);
        const [again] = readBibItems(written);
        expect(
          again?.kind === "entry" && again.key === copy.key,
          "the written entry reads as another",
          written,
        );
        const fields = (item: { fields: readonly ItemField[] }) =>
          JSON.stringify(item.fields.map(({ name, value }) => [name, value]));
        expect(
          fields(again) === fields(copy),
          "the written entry reads with other fields",
          `${fields(again)} for ${fields(copy)}`,
        );
        readBibItems(applied(text, [{ from: entry.from, to: entry.to, insert: written }]));
        automaticKey(copy.fields, new Set(entries.map(({ key }) => key)));
      });
    }
    step("adding the text as an entry", () => {
      const prepared = prepareEntry(LatexLike.fragment(random, 200), text);
      if (prepared) readBibItems(appendEntry(text, prepared.text));
    });
    step("converting bibitems", () => convertBibitems(text));
  },
};

export const formatTarget: Target = {
  name: "inline formats",
  run(text, random) {
    const from = random.below(text.length + 1);
    const selection = { from, to: random.between(from, Math.min(text.length, from + 60)) };
    const format = random.pick<Format>(["textbf", "emph", "texttt", "underline", "sout"]);
    for (const [what, edit] of [
      [format, () => toggleFormat(text, selection, format)],
      ["inline math", () => toggleInlineMath(text, selection)],
    ] as const) {
      step(`${what} on ${selection.from}..${selection.to}`, () => {
        const { changes, selection: after } = edit();
        const result = applied(text, changes);
        expectRanges(after, result.length);
        readAgain(result);
      });
    }
  },
};

/** A draft as the macro dialog lets it through: a command name and a balanced definition. */
function macroDraft(random: Random): MacroDraft | null {
  const draft = {
    kind: random.pick(MACRO_KINDS),
    name: random.pick(["R", "norm", "x", "@a", LatexLike.fragment(random, 6)]),
    args: random.between(0, 10),
    definition: LatexLike.fragment(random),
  };
  return isCommandName(draft.name) && isBalanced(draft.definition) && draft.definition.trim()
    ? draft
    : null;
}

export const preambleTarget: Target = {
  name: "preamble edits",
  run(text, random) {
    const model = readPreamble(text) ?? parsePreamble(text);
    const typed = LatexLike.fragment(random, 12);
    const option = isOptionText(typed.trim()) ? typed : "draft";
    const name = isPackageName(typed.trim()) ? typed : "amsmath";
    const draft = macroDraft(random);
    const index = (count: number) => random.between(0, Math.max(0, count - 1));
    const edits: [string, () => string][] = [
      [`the class set to ${JSON.stringify(typed)}`, () => setClass(model, typed)],
      [`the class option ${JSON.stringify(option)} added`, () => addClassOption(model, option)],
      [
        "a class option removed",
        () => removeClassOption(model, index(model.documentClass?.options?.items.length ?? 0)),
      ],
      [
        `a class option set to ${JSON.stringify(option)}`,
        () =>
          changeClassOption(model, index(model.documentClass?.options?.items.length ?? 0), option),
      ],
      [
        `the package ${JSON.stringify(name)} added`,
        () => addPackage(model, name, random.chance(0.5) ? option : ""),
      ],
      ["a package removed", () => removePackage(model, index(model.packages.length))],
      [
        `package options set to ${JSON.stringify(option)}`,
        () => setPackageOptions(model, index(model.packages.length), option),
      ],
      [
        "a package moved",
        () => movePackage(model, index(model.packages.length), index(model.packages.length)),
      ],
      ["a macro removed", () => removeMacro(model, index(model.macros.length))],
      ["other lines set", () => setOther(model, index(model.other.length), typed)],
      ...(draft
        ? ([
            [`the macro ${JSON.stringify(draft)} added`, () => addMacro(model, draft)],
            [
              `a macro changed to ${JSON.stringify(draft)}`,
              () => changeMacro(model, index(model.macros.length), draft),
            ],
          ] as [string, () => string][])
        : []),
    ];
    for (let count = 0; count < 3; count++) {
      const [what, edit] = random.pick(edits);
      step(what, () => {
        const after = edit();
        expectRanges(parsePreamble(after), after.length);
        readAgain(after + text.slice(model.end));
      });
    }
  },
};
