import type { Change } from "../scan/changes";
import { substitute } from "../scan/expansion";
import { isBalanced, isCommandName } from "./checks";
import { addLineBelow, edited, lastOwnPackageCommand, removeEntry } from "./entry-edits";
import type { Preamble, PreambleMacro } from "./model";

/** What the user says about a macro. The name may lack its backslash. */
export type MacroDraft = Pick<PreambleMacro, "kind" | "name" | "args" | "definition">;

type ShownMacro = MacroDraft & Partial<Pick<PreambleMacro, "star" | "optional">>;

const SAMPLE_ARGUMENTS = [..."xyzuvwstr"];

const isOperator = (macro: MacroDraft) => macro.kind === "DeclareMathOperator";
const isWritable = (draft: MacroDraft) => isCommandName(draft.name) && isBalanced(draft.definition);
const controlWord = (draft: MacroDraft) => draft.name.trim().replace(/^\\?/, "\\");

/** `[2]` or `[2][default]`; nothing for a macro without arguments. */
function argumentsText(draft: MacroDraft, optional: string | null): string {
  if (isOperator(draft)) return "";
  const fewest = optional === null ? 0 : 1;
  const count = Math.min(9, Math.max(fewest, Math.trunc(draft.args) || 0));
  if (count === 0) return "";
  return optional === null ? `[${count}]` : `[${count}][${optional}]`;
}

export function addMacro(model: Preamble, draft: MacroDraft): string {
  if (!isWritable(draft)) return model.source;
  const head = `\\${draft.kind}{${controlWord(draft)}}${argumentsText(draft, null)}`;
  const anchors = [model.macros.at(-1), lastOwnPackageCommand(model)];
  return addLineBelow(model, anchors, `${head}{${draft.definition}}`);
}

export function removeMacro(model: Preamble, index: number): string {
  return model.macros[index] ? removeEntry(model, model.macros[index]) : model.source;
}

/** Rewrites only the pieces that differ, so the user's spacing and comments stay. */
export function changeMacro(model: Preamble, index: number, draft: MacroDraft): string {
  const macro = model.macros[index] as PreambleMacro | undefined;
  if (!macro || !isWritable(draft)) return model.source;
  const changes: Change[] = [
    { ...macro.kindSpan, insert: draft.kind },
    { ...macro.nameSpan, insert: controlWord(draft) },
    { ...macro.definitionSpan, insert: draft.definition },
  ];
  if (draft.args !== macro.args || isOperator(draft)) {
    const place = macro.argsSpan ?? { from: macro.nameEnd };
    changes.push({ ...place, insert: argumentsText(draft, macro.optional) });
  }
  return edited(model, ...changes);
}

/** How the macro is called, such as `\norm[x]{y}`. */
export function macroUsage(macro: ShownMacro): string {
  const hasDefault = typeof macro.optional === "string";
  const args = SAMPLE_ARGUMENTS.slice(0, isOperator(macro) ? 0 : macro.args).map((letter, index) =>
    index === 0 && hasDefault ? `[${letter}]` : `{${letter}}`,
  );
  return controlWord(macro) + args.join("");
}

/** What `macroUsage` stands for. */
export function macroPreview(macro: ShownMacro): string {
  if (isOperator(macro)) return `\\operatorname${macro.star ? "*" : ""}{${macro.definition}}`;
  // Without the blank, the letter would lengthen a control word before it: `\lVert#1`.
  const spaced = macro.definition.replace(/(\\[a-zA-Z]+)(?=#[1-9])/g, "$1 ");
  return substitute(spaced, SAMPLE_ARGUMENTS.slice(0, macro.args));
}
