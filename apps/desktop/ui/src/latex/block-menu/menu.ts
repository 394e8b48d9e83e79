// The block menu's entries for each kind of block, read from the document as it is now.

import { isNumbered } from "../blocks/block";
import { pictureWidth } from "../block-edits/figure-size";
import { shareOfLine } from "../block-edits/figure-size";
import { listingHead } from "../listings/head";
import { LISTING_LANGUAGES } from "../listings/languages";
import { headingLabel, shownLabel } from "./labels";
import { type Operation, SIZES, THEOREM_NAMES } from "./operations";
import { textKindOf } from "./text-kinds";
import type { Target } from "./units";

export interface Choice {
  id: string;
  label: string;
  hint?: string;
  checked: boolean;
  op: Operation;
}

export type MenuEntry =
  | {
      type: "action";
      id: string;
      label: string;
      keys?: string;
      danger?: boolean;
      disabled?: string;
      op: Operation;
    }
  | { type: "submenu"; id: string; label: string; choices: Choice[] }
  | { type: "switch"; id: string; label: string; checked: boolean; op: Operation }
  | {
      type: "field";
      id: string;
      label: string;
      value: string;
      placeholder: string;
      field: "label" | "name";
    }
  | { type: "segments" | "choices"; id: string; label: string; options: Choice[] }
  | { type: "separator"; id: string };

export interface Menu {
  title: string;
  entries: MenuEntry[];
}

export interface MenuOptions {
  tikzVisual?: boolean;
  canMoveReferences?: string | boolean | null;
  includeInPlace?: boolean;
  includeTarget?: string;
  /** The words of the file manager's "show" entry. */
  revealLabel?: string;
}

const separator = (id: string): MenuEntry => ({ type: "separator", id });
const EDIT: MenuEntry = {
  type: "action",
  id: "latex",
  label: "Edit as LaTeX",
  keys: "Ctrl+Alt+E",
  op: { kind: "latex" },
};
const DUPLICATE: MenuEntry = {
  type: "action",
  id: "duplicate",
  label: "Duplicate",
  keys: "Ctrl+D",
  op: { kind: "duplicate" },
};
const DELETE: MenuEntry = {
  type: "action",
  id: "delete",
  label: "Delete",
  keys: "Del",
  danger: true,
  op: { kind: "delete" },
};
const COMMON = [EDIT, DUPLICATE, DELETE];

function choices(
  list: [string, string, string][],
  current: string,
  op: (id: string) => Operation,
): Choice[] {
  return list.map(([id, label, hint]) => ({
    id,
    label,
    hint,
    checked: id === current,
    op: op(id),
  }));
}

const TEXT_CHOICES: [string, string, string][] = [
  ["text", "Text", "paragraph"],
  ["section", "Heading", "\\section"],
  ["subsection", "Subheading", "\\subsection"],
  ["subsubsection", "Small heading", "\\subsubsection"],
  ["itemize", "Bulleted list", "itemize"],
  ["enumerate", "Numbered list", "enumerate"],
  ["quote", "Quote", "quote"],
];
const MATH_CHOICES: [string, string, string][] = [
  ["equation", "Single equation", "equation"],
  ["align", "Aligned equations", "align"],
  ["gather", "Several centred equations", "gather"],
  ["multline", "Long equation over lines", "multline"],
  ["inline", "Inline math in the text", "$...$"],
];
const MATH_TITLES: Record<string, string> = {
  equation: "Equation",
  align: "Aligned equations",
  gather: "Centred equations",
  multline: "Long equation",
};
const LIST_CHOICES: [string, string, string][] = [
  ["itemize", "Bulleted list", "itemize"],
  ["enumerate", "Numbered list", "enumerate"],
  ["description", "Description list", "description"],
];
export const PLACEMENTS: [string, string, string][] = [
  ["htbp", "Near this spot, or at the top of a page", "htbp"],
  ["H", "Exactly here", "H"],
  ["tb", "Top or bottom of a page", "tb"],
  ["p", "On a page of its own", "p"],
];
const SCAFFOLD_TITLES: Record<string, string> = {
  title: "Title",
  contents: "Table of contents",
  figures: "List of figures",
  tables: "List of tables",
  pagebreak: "Page break",
  appendix: "Appendix",
  pdf: "Included PDF",
};
const OTHER_TITLES: Record<string, string> = {
  itemize: "Bulleted list",
  enumerate: "Numbered list",
  description: "Description list",
  figure: "Figure",
  table: "Table",
  longtable: "Table",
  tabular: "Table",
  tabularx: "Table",
  tabulary: "Table",
  titlepage: "Title page",
  appendix: "Appendix",
  minipage: "Minipage",
  flushleft: "Left-aligned text",
  flushright: "Right-aligned text",
  acronym: "Abbreviations",
  comment: "Commented out",
  ifcase: "Condition",
  ifnum: "Condition",
  ifthenelse: "Condition",
  quote: "Quote",
  quotation: "Quote",
  center: "Centred text",
  abstract: "Abstract",
  proof: "Proof",
  tikzpicture: "Drawing",
  thebibliography: "References",
  algorithm: "Algorithm",
  multicols: "Columns",
};

/** The placement that an option such as `[!htbp]` asks for. */
export function placementOf(option: string | undefined): string {
  const value = (option ?? "").replace(/!/g, "");
  if (value.includes("H")) return "H";
  if (value === "p") return "p";
  if (value.includes("h")) return "htbp";
  return "tb";
}

/** The size segment that a picture's width marks, or "" for none. */
export function sizeOf(width: string): string {
  const share = shareOfLine(width || "\\linewidth");
  if (share === null) return "";
  const near = (value: number) => Math.abs(share - value) <= 0.02;
  return near(0.5) ? "half" : near(2 / 3) ? "two-thirds" : near(1) ? "full" : "";
}

function field(
  id: string,
  label: string,
  value: string,
  kind: "label" | "name" = "label",
): MenuEntry {
  return { type: "field", id, label, value, placeholder: "Add a name", field: kind };
}

function placementChoices(option: string | undefined): MenuEntry {
  const current = placementOf(option);
  return {
    type: "choices",
    id: "placement",
    label: "Where LaTeX may place it",
    options: choices(PLACEMENTS, current, (to) => ({ kind: "placement", to })),
  };
}

export function blockMenu(text: string, target: Target, options: MenuOptions = {}): Menu {
  const { unit, block } = target;
  if (!block) {
    const kind = textKindOf(text, unit);
    const turn: MenuEntry = {
      type: "submenu",
      id: "turn",
      label: "Turn into",
      choices: choices(TEXT_CHOICES, kind, (to) => ({ kind: "text", to: to as never })),
    };
    if (unit.kind === "paragraph")
      return { title: "Text", entries: [turn, separator("end"), DUPLICATE, DELETE] };
    const label = field("label", "Reference name", shownLabel(headingLabel(text, unit)));
    return { title: "Heading", entries: [turn, label, separator("end"), DUPLICATE, DELETE] };
  }
  const labelField = field("label", "Reference name", shownLabel(block.label?.text ?? null));
  switch (block.family) {
    case "math": {
      const form = MATH_CHOICES.some(([id]) => id === block.base) ? block.base : "";
      return {
        title: MATH_TITLES[block.base] ?? "Equation",
        entries: [
          {
            type: "submenu",
            id: "turn",
            label: "Turn into",
            choices: choices(MATH_CHOICES, form, (to) => ({ kind: "math", to: to as never })),
          },
          {
            type: "switch",
            id: "numbered",
            label: "Numbered",
            checked: isNumbered(block.name),
            op: { kind: "numbered", on: !isNumbered(block.name) },
          },
          labelField,
          separator("end"),
          ...COMMON,
        ],
      };
    }
    case "figure": {
      const picture = block.simple && block.graphic;
      const size = sizeOf(pictureWidth(block));
      const sizes: MenuEntry[] = picture
        ? [
            {
              type: "segments",
              id: "size",
              label: "Size",
              options: choices(
                [
                  ["half", "Half", SIZES.half],
                  ["two-thirds", "Two thirds", SIZES["two-thirds"]],
                  ["full", "Full width", SIZES.full],
                ],
                size,
                (to) => ({ kind: "size", to }),
              ),
            },
          ]
        : [];
      return {
        title: "Figure",
        entries: [
          ...sizes,
          placementChoices(block.option?.text),
          separator("middle"),
          ...(picture
            ? [
                {
                  type: "action",
                  id: "image",
                  label: "Replace image...",
                  op: { kind: "image" },
                } as MenuEntry,
              ]
            : []),
          labelField,
          EDIT,
          ...(block.simple ? [] : [DUPLICATE]),
          DELETE,
        ],
      };
    }
    case "theorem": {
      if (block.base === "proof") return { title: "Proof", entries: COMMON };
      const kinds = Object.entries(THEOREM_NAMES).map(
        ([id, label]) => [id, label, id] as [string, string, string],
      );
      return {
        title: THEOREM_NAMES[block.base] ?? "Theorem",
        entries: [
          {
            type: "submenu",
            id: "turn",
            label: "Turn into",
            choices: choices(kinds, block.base, (to) => ({ kind: "theorem", to })),
          },
          field("name", "Name", block.option?.text ?? "", "name"),
          labelField,
          separator("end"),
          ...COMMON,
        ],
      };
    }
    case "list":
      return {
        title: OTHER_TITLES[block.base] ?? "List",
        entries: [
          {
            type: "submenu",
            id: "turn",
            label: "Turn into",
            choices: choices(LIST_CHOICES, block.base, (to) => ({ kind: "list", to })),
          },
          separator("end"),
          EDIT,
          DELETE,
        ],
      };
    case "table":
      return {
        title: "Table",
        entries: [
          ...(block.base === "table"
            ? [placementChoices(block.option?.text), separator("middle")]
            : []),
          labelField,
          ...COMMON,
        ],
      };
    case "diagram":
      return {
        title: "Drawing",
        entries: [
          {
            type: "switch",
            id: "visual",
            label: "Edit on a canvas",
            checked: !!options.tikzVisual,
            op: { kind: "visual", on: !options.tikzVisual },
          },
          separator("end"),
          { ...EDIT, keys: undefined } as MenuEntry,
          DUPLICATE,
          DELETE,
        ],
      };
    case "code": {
      if (block.base !== "lstlisting") return { title: "Code", entries: COMMON };
      const head = listingHead(text.slice(block.from), block.from);
      const language = head?.language ?? "";
      const languages = LISTING_LANGUAGES.map(
        (entry) =>
          [entry.id || "plain", entry.label, entry.id || "plain"] as [string, string, string],
      );
      return {
        title: "Code",
        entries: [
          {
            type: "submenu",
            id: "language",
            label: "Language",
            choices: choices(languages, language || "plain", (to) => ({ kind: "language", to })),
          },
          {
            type: "switch",
            id: "line-numbers",
            label: "Line numbers",
            checked: !!head?.numbers,
            op: { kind: "line-numbers", on: !head?.numbers },
          },
          field("label", "Reference name", shownLabel(head?.label ?? null)),
          separator("end"),
          ...COMMON,
        ],
      };
    }
    case "algorithm":
      return {
        title: "Algorithm",
        entries: [placementChoices(block.option?.text), separator("middle"), labelField, ...COMMON],
      };
    case "columns": {
      const count = (block.option?.text ?? "2").trim() || "2";
      return {
        title: "Columns",
        entries: [
          {
            type: "segments",
            id: "columns",
            label: "Columns",
            options: choices(
              [
                ["2", "2", ""],
                ["3", "3", ""],
                ["4", "4", ""],
              ],
              count,
              (to) => ({ kind: "columns", to }),
            ),
          },
          {
            type: "switch",
            id: "balance",
            label: "Balance column lengths",
            checked: block.name === "multicols",
            op: { kind: "balance", on: block.name !== "multicols" },
          },
          separator("end"),
          EDIT,
          DELETE,
        ],
      };
    }
    case "references": {
      const move = options.canMoveReferences;
      const entries: MenuEntry[] = [
        {
          type: "action",
          id: "add-reference",
          label: "Add a reference",
          op: { kind: "add-reference" },
        },
      ];
      if (move !== undefined && move !== null) {
        const reason = typeof move === "string" && move ? move : undefined;
        entries.push({
          type: "action",
          id: "move-references",
          label: "Move to refs.bib",
          disabled: reason,
          op: { kind: "move-references" },
        });
      }
      return { title: "References", entries: [...entries, separator("end"), EDIT, DELETE] };
    }
    case "scaffold":
      if (block.scaffold === "include") {
        const title = options.includeTarget || block.args[0] || "Included file";
        const shown = options.includeInPlace
          ? { id: "card", label: "Show as a link card", action: "card" as const }
          : { id: "inline", label: "Show in place", action: "inline" as const };
        const include = (
          id: string,
          label: string,
          action: "open" | "merge" | "card" | "inline" | "reveal",
        ): MenuEntry => ({ type: "action", id, label, op: { kind: "include", action } });
        return {
          title,
          entries: [
            include("open", "Open on its own", "open"),
            include("merge", "Merge into this file", "merge"),
            include(shown.id, shown.label, shown.action),
            include("reveal", options.revealLabel ?? "Show in File Manager", "reveal"),
            separator("end"),
            EDIT,
            DELETE,
          ],
        };
      }
      if (block.scaffold === "bibliography") {
        return {
          title: "References",
          entries: [
            {
              type: "action",
              id: "bibliography",
              label: "Manage references",
              op: { kind: "bibliography" },
            },
            separator("end"),
            EDIT,
            DELETE,
          ],
        };
      }
      return { title: SCAFFOLD_TITLES[block.scaffold ?? ""] ?? "Block", entries: [EDIT, DELETE] };
    default:
      return { title: OTHER_TITLES[block.base] ?? "Block", entries: COMMON };
  }
}

/** The page header's menu. */
export function headerMenu(settings: boolean): Menu {
  const document: MenuEntry[] = settings
    ? [{ type: "action", id: "document", label: "Document settings", op: { kind: "document" } }]
    : [];
  return { title: "Page header", entries: [...document, EDIT] };
}
