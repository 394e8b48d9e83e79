// What each entry of the block menu does to the text.

import type { Block } from "../blocks/block";
import { setPictureWidth } from "../block-edits/figure-size";
import { renameEnvironment, setOption, setTheoremName } from "../block-edits/options";
import type { EditResult } from "../edit-result";
import { listingHead, setListingOption } from "../listings/head";
import { listingNeeds } from "../listings/setup";
import { readKeyValues } from "../scan/lists";
import { labelName, setBlockLabel, setHeadingLabel } from "./labels";
import { convertMath, type MathForm, setNumbered } from "./math-forms";
import { deleteUnit, duplicateUnit } from "./moves";
import { type TextKind, turnText } from "./text-kinds";
import type { Target } from "./units";

export type Operation =
  | { kind: "latex" | "duplicate" | "delete" | "image" | "bibliography" | "add-reference" }
  | { kind: "move-references" | "document" }
  | { kind: "text"; to: TextKind }
  | { kind: "label" | "name"; value: string }
  | { kind: "math"; to: MathForm }
  | { kind: "numbered" | "line-numbers" | "balance" | "visual"; on: boolean }
  | { kind: "theorem" | "list" | "size" | "placement" | "language" | "columns"; to: string }
  | { kind: "include"; action: "open" | "merge" | "card" | "inline" | "reveal" };

export const THEOREM_NAMES: Record<string, string> = {
  theorem: "Theorem",
  lemma: "Lemma",
  proposition: "Proposition",
  corollary: "Corollary",
  definition: "Definition",
  remark: "Remark",
  example: "Example",
};

export const SIZES: Record<string, string> = {
  half: "0.5\\linewidth",
  "two-thirds": "0.67\\linewidth",
  full: "\\linewidth",
};

const changed = (changes: EditResult["changes"]): EditResult => ({ changes });

function listingEdit(text: string, block: Block, key: string, value: string | null): EditResult {
  const head = listingHead(text.slice(block.from), block.from);
  const language = key === "language" ? (value ?? "") : (head?.language ?? "");
  const needs = listingNeeds(language);
  if (!head) return { changes: [], ...needs };
  const list = setListingOption(head.options?.text ?? "", key, value);
  // A key left with an empty value goes; commas inside braces belong to their value.
  const cleaned = readKeyValues(list)
    .filter((entry) => entry.value?.trim() !== "")
    .map((entry) => entry.text)
    .join(", ");
  const insert = cleaned ? `[${cleaned}]` : "";
  const changes = head.options
    ? [{ from: head.options.from, to: head.options.to, insert }]
    : insert
      ? [{ from: block.from + "\\begin{lstlisting}".length, insert }]
      : [];
  return { changes, ...needs };
}

/** The edit of `op` on the target; null when the host handles the op itself. */
export function runOperation(text: string, target: Target, op: Operation): EditResult | null {
  const { unit, block } = target;
  switch (op.kind) {
    case "duplicate":
      return duplicateUnit(text, unit);
    case "delete":
      return deleteUnit(text, unit);
    case "text":
      return changed(turnText(text, unit, op.to));
    case "label":
      if (!block) return changed(setHeadingLabel(text, unit, op.value));
      if (block.base === "lstlisting") {
        const existing = listingHead(text.slice(block.from), block.from)?.label ?? null;
        const name = labelName(op.value, existing, block.base);
        return listingEdit(text, block, "label", name || null);
      }
      return changed(setBlockLabel(text, block, op.value));
    case "name":
      return block ? changed(setTheoremName(text, block, op.value)) : null;
    case "math":
      return block && (convertMath(text, block, op.to) ?? changed([]));
    case "numbered":
      return block && (setNumbered(block, text, op.on) ?? changed([]));
    case "theorem":
      if (!block) return null;
      return {
        changes: renameEnvironment(text, block, block.name.endsWith("*") ? `${op.to}*` : op.to),
        packages: ["amsthm"],
        theorems: { [op.to]: THEOREM_NAMES[op.to] ?? op.to },
      };
    case "list":
      return block && changed(renameEnvironment(text, block, op.to));
    case "placement":
      return (
        block && {
          changes: setOption(text, block, op.to),
          packages: op.to === "H" ? ["float"] : [],
        }
      );
    case "size":
      return block && changed(setPictureWidth(text, block, SIZES[op.to] ?? op.to));
    case "columns":
      return block && changed(setOption(text, block, op.to, "{}"));
    case "balance":
      return block && changed(renameEnvironment(text, block, op.on ? "multicols" : "multicols*"));
    case "language":
      return block && listingEdit(text, block, "language", op.to === "plain" ? null : op.to);
    case "line-numbers":
      return block && listingEdit(text, block, "numbers", op.on ? "left" : null);
    default:
      return null;
  }
}

/** Ops after which the menu stays open on the changed document. */
export function keepsMenuOpen(op: Operation): boolean {
  return [
    "numbered",
    "size",
    "placement",
    "visual",
    "line-numbers",
    "columns",
    "balance",
    "label",
    "name",
  ].includes(op.kind);
}

/** Ops that move the focus away from the editor when the menu closes. */
export function leavesEditor(op: Operation): boolean {
  return ["latex", "include", "bibliography", "document", "image"].includes(op.kind);
}
