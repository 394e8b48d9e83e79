// What the fuzzer calls, in groups: the readers of whole files, the block edits, the other edits.

import { TEXT_READERS } from "@test/text-readers";
import { appendEntry, prepareEntry } from "@/latex/bibtex/adding";
import {
  readBibItems,
  stringNames,
  type EntryItem,
  type ItemField,
} from "@/latex/bibtex/bib-items";
import { automaticKey, problemOf, workingCopyOf, writeEntry } from "@/latex/bibtex/bib-writing";
import { convertBibitems } from "@/latex/bibtex/from-bibitem";
import { blockMenu, type MenuEntry } from "@/latex/block-menu/menu";
import { deleteUnit, duplicateUnit, moveUnit, moveUnitBy } from "@/latex/block-menu/moves";
import { type Operation, runOperation } from "@/latex/block-menu/operations";
import { bodyStart, cutUnits, targetAt, type Unit } from "@/latex/block-menu/units";
import { readBlocks } from "@/latex/blocks/read-blocks";
import { toggleFormat, toggleInlineMath, type Format } from "@/latex/format/inline-format";
import { HeaderProvider } from "@/latex/header/header";
import type { HeaderField } from "@/latex/header/field-text";
import {
  enterInItem,
  backspaceInItem,
  indentItem,
  outdentItem,
} from "@/latex/block-edits/list-keys";
import { emphasisShortcut, lineShortcut } from "@/latex/block-edits/markdown-shortcuts";
import { preambleAdditions } from "@/latex/preamble/additions";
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
import { lineEnd, lineStart } from "@/latex/scan/lines";
import { placedTemplate, rankEntries, slashEntries, slashQuery } from "@/latex/slash/entries";
import { lineChanges } from "@/latex/tables/line-changes";
import * as tables from "@/latex/tables/operations";
import { readTable, TABLE_ENVIRONMENTS, writeTable, type Table } from "@/latex/tables/table";
import { applied, expect, expectRanges, expectWithin, ink, readAgain, step } from "./checks";
import { LatexLike } from "./latex-like";
import type { Random } from "./random";

export interface Target {
  name: string;
  /** Throws when the text breaks a property; `random` picks the places and the edits. */
  run(text: string, random: Random): void;
}

/** Readers whose answer holds ranges of some other text than the one read. */
const OTHER_RANGES = new Set(["macro expansion", "applying a preset", "biblatex marks"]);

const readers: Target[] = Object.entries(TEXT_READERS).map(([name, read]) => ({
  name,
  run: (text) => {
    const value = step(`reading with the ${name} reader`, () => read(text));
    if (!OTHER_RANGES.has(name)) expectRanges(value, text.length);
  },
}));

/** The menu's operations for the target, each field filled with something typed. */
function operationsOf(entries: readonly MenuEntry[], random: Random): Operation[] {
  return entries.flatMap((entry): Operation[] => {
    switch (entry.type) {
      case "action":
      case "switch":
        return [entry.op];
      case "submenu":
        return entry.choices.map((choice) => choice.op);
      case "segments":
      case "choices":
        return entry.options.map((choice) => choice.op);
      case "field":
        return [{ kind: entry.field, value: LatexLike.fragment(random) }];
      default:
        return [];
    }
  });
}

function unitsOf(text: string) {
  const blocks = readBlocks(text);
  return { blocks, units: cutUnits(text, blocks, bodyStart(text)) };
}

/** The lines of the unit and the line breaks on either side: what an edit of it may touch. */
function unitReach(text: string, unit: Unit) {
  return {
    from: Math.max(0, lineStart(text, unit.from) - 1),
    to: Math.min(text.length, unit.to + 1),
  };
}

const blockMenuTarget: Target = {
  name: "block menu",
  run(text, random) {
    const { blocks, units } = unitsOf(text);
    const places = Array.from({ length: 3 }, () => random.below(text.length + 1));
    for (let count = 0; count < 3 && units.length > 0; count++)
      places.push(random.pick(units).from);
    for (const place of places) {
      const target = targetAt(text, blocks, units, place);
      if (!target) continue;
      expectRanges(target.unit, text.length);
      const menu = step(`the menu at ${place}`, () =>
        blockMenu(text, target, { tikzVisual: random.chance(0.5), canMoveReferences: true }),
      );
      for (const op of operationsOf(menu.entries, random).slice(0, 40)) {
        step(`${JSON.stringify(op)} at ${place}`, () => {
          const result = runOperation(text, target, op);
          if (!result) return;
          applied(text, result.changes);
          if (op.kind !== "delete")
            expectWithin(result.changes, unitReach(text, target.unit), op.kind);
          const additions = preambleAdditions(text, result);
          readAgain(applied(text, [...(additions ? [additions] : []), ...result.changes]));
        });
      }
    }
  },
};

const sorted = (text: string) => [...text].sort().join("");

const movesTarget: Target = {
  name: "moves",
  run(text, random) {
    const { units } = unitsOf(text);
    if (units.length === 0) return;
    for (let count = 0; count < 4; count++) {
      const unit = random.pick(units);
      const position = random.chance(0.5)
        ? random.pick(units).from
        : lineStart(text, random.below(text.length + 1));
      step(`moving ${unit.from}..${unit.to} to ${position}`, () => {
        const moved = moveUnit(text, unit, position);
        if (!moved) return;
        const after = applied(text, moved.changes);
        expect(sorted(ink(after)) === sorted(ink(text)), "a move changed the text's characters");
        expect(moved.cursor >= 0 && moved.cursor <= after.length, "the cursor lies outside");
        readAgain(after);
      });
      const cursor = random.between(unit.from, unit.to);
      const direction = random.chance(0.5) ? -1 : 1;
      step(`moving the unit at ${cursor} by ${direction}`, () => {
        const moved = moveUnitBy(text, units, cursor, direction);
        if (moved) readAgain(applied(text, moved.changes));
      });
      step(`duplicating ${unit.from}..${unit.to}`, () => {
        const copy = duplicateUnit(text, unit);
        expectWithin(copy.changes, { from: unit.to, to: unit.to }, "duplicate");
        readAgain(applied(text, copy.changes));
      });
      step(`deleting ${unit.from}..${unit.to}`, () => {
        const { changes } = deleteUnit(text, unit);
        const removed = changes.map(({ from, to = from }) => text.slice(from, to)).join("");
        applied(text, changes);
        expect(
          ink(removed) === ink(text.slice(unit.from, unit.to)),
          "a deletion took more than the unit",
        );
      });
    }
  },
};

/** Every table of the text, as the grid reads it: the whole lines from `\begin` to its `\end`. */
function tablesOf(text: string): { from: number; source: string }[] {
  const found: { from: number; source: string }[] = [];
  const opening = /\\begin\{(tabular\*?|tabularx|tabulary|longtable)\}/g;
  for (let match = opening.exec(text); match && found.length < 4; match = opening.exec(text)) {
    if (!TABLE_ENVIRONMENTS.includes(match[1])) continue;
    const close = text.indexOf(`\\end{${match[1]}}`, match.index);
    if (close < 0) continue;
    const from = lineStart(text, match.index);
    found.push({ from, source: text.slice(from, lineEnd(text, close)) });
  }
  return found;
}

function tableEdit(table: Table, random: Random): [string, Table | null] {
  // The grid offers the edits of the cells that it shows, and places between them.
  const rows = table.rows.length;
  const columns = table.spec.columns.length;
  const row = random.between(0, Math.max(0, rows - 1));
  const column = random.between(0, Math.max(0, columns - 1));
  const rectangle = {
    top: row,
    bottom: random.between(row, Math.max(0, rows - 1)),
    left: column,
    right: random.between(column, Math.max(0, columns - 1)),
  };
  // Typed LaTeX that opens an environment it doesn't close makes any table unreadable.
  const typed = LatexLike.fragment(random).replace(/\\(begin|end|verb)(?![a-zA-Z])/g, "");
  const edits: [string, () => Table | null][] = [
    [
      `the cell ${row},${column} set to ${JSON.stringify(typed)}`,
      () => tables.setCellContent(table, row, column, typed),
    ],
    [`a row inserted at ${row}`, () => tables.insertRow(table, row)],
    [`row ${row} deleted`, () => tables.deleteRow(table, row)],
    [`row ${row} moved to ${rectangle.bottom}`, () => tables.moveRow(table, row, rectangle.bottom)],
    [`a column inserted at ${column}`, () => tables.insertColumn(table, column)],
    [`column ${column} deleted`, () => tables.deleteColumn(table, column)],
    [
      `column ${column} moved to ${rectangle.right}`,
      () => tables.moveColumn(table, column, rectangle.right),
    ],
    [
      `column ${column} aligned`,
      () =>
        tables.setColumnAlignment(
          table,
          column,
          random.pick(["left", "center", "right", "paragraph", "fill", "number"]),
          random.chance(0.5) ? "3cm" : null,
        ),
    ],
    [
      `cells ${JSON.stringify(rectangle)} merged`,
      () => tables.mergeCells(table, tables.growRectangle(table, rectangle)),
    ],
    [`cell ${row},${column} split`, () => tables.splitCell(table, row, column)],
    [`cells ${JSON.stringify(rectangle)} cleared`, () => tables.clearCells(table, rectangle)],
    [
      `cells pasted at ${row},${column}`,
      () => tables.pasteCells(table, row, column, [[typed, "b"], ["c"]]),
    ],
    ["the header rule switched", () => tables.setHeaderRule(table, random.chance(0.5))],
    [
      "the rule style changed",
      () => tables.setRuleStyle(table, random.pick(["booktabs", "lines", "none"])),
    ],
    [`the caption set to ${JSON.stringify(typed)}`, () => tables.setCaption(table, typed)],
  ];
  // Without a cell, only what adds one or changes the whole table is offered.
  const offered = rows > 0 && columns > 0 ? edits : edits.slice(-3).concat([edits[1], edits[4]]);
  const [what, edit] = random.pick(offered);
  return [what, step(what, edit)];
}

const tablesTarget: Target = {
  name: "table edits",
  run(text, random) {
    for (const { from, source } of tablesOf(text)) {
      const table = step(`reading the table at ${from}`, () => readTable(source));
      // The grid locks a table that it can't edit safely.
      if (!table || table.readOnly !== null) continue;
      let next: Table = table;
      const done: string[] = [];
      for (let count = random.between(1, 4); count > 0; count--) {
        const [what, edited] = tableEdit(next, random);
        done.push(what);
        if (edited) next = edited;
      }
      step(`the table at ${from} after ${done.join(", ")}`, () => {
        const written = writeTable(next);
        const after = applied(text, lineChanges(from, source, written));
        expect(
          after === text.slice(0, from) + written + text.slice(from + source.length),
          "the changes do more than write the table",
        );
        expect(readTable(written) !== null, "the written table reads as none");
        readAgain(after);
      });
    }
  },
};

const slashTarget: Target = {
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

const headerTarget: Target = {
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

const reviewTarget: Target = {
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

const referencesTarget: Target = {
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

const bibliographyTarget: Target = {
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

const formatTarget: Target = {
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

const listKeysTarget: Target = {
  name: "list keys",
  run(text, random) {
    const blocks = readBlocks(text);
    const items = blocks.flatMap((block) => (block.family === "list" ? block.items : []));
    for (let count = 0; count < 4; count++) {
      const item = items.length > 0 && random.chance(0.7) ? random.pick(items) : null;
      const position = item
        ? random.pick([item.content, item.line, item.content + 1])
        : random.below(text.length + 1);
      for (const [key, edit] of [
        ["Enter", enterInItem],
        ["Backspace", backspaceInItem],
        ["Tab", indentItem],
        ["Shift-Tab", outdentItem],
      ] as const) {
        step(`${key} at ${position}`, () => {
          const result = edit(text, blocks, position);
          if (!result) return;
          const after = applied(text, [result]);
          expect(
            result.cursor >= 0 && result.cursor <= after.length,
            "the cursor lies outside the text",
          );
          readAgain(after);
        });
      }
    }
  },
};

const shortcutsTarget: Target = {
  name: "typing shortcuts",
  run(text, random) {
    const start = lineStart(text, random.below(text.length + 1));
    const line = text.slice(start, lineEnd(text, start));
    const column = random.between(0, line.length);
    step(`a line shortcut at ${column}`, () => {
      const rewrite = lineShortcut(line, column, random.chance(0.5));
      if (!rewrite) return;
      const after = applied(line, [rewrite]);
      expect(
        rewrite.cursor >= 0 && rewrite.cursor <= rewrite.insert.length,
        "the cursor lies outside the insertion",
      );
      readAgain(after);
    });
    const before = text.slice(Math.max(0, start + column - 200), start + column);
    step("an emphasis shortcut", () => {
      const rewrite = emphasisShortcut(before, random.pick(["*", "_", "**", "`", "~~"]));
      if (rewrite) expectRanges(rewrite, before.length);
    });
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

const preambleTarget: Target = {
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

export const GROUPS: Record<string, readonly Target[]> = {
  readers,
  blocks: [blockMenuTarget, movesTarget, tablesTarget, listKeysTarget, shortcutsTarget],
  edits: [
    slashTarget,
    headerTarget,
    reviewTarget,
    referencesTarget,
    bibliographyTarget,
    formatTarget,
    preambleTarget,
  ],
};
