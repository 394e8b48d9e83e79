/** What the macro editor says about a draft before it is saved. */
import { isBalanced, isCommandName } from "@/latex/preamble/checks";
import type { MacroDraft } from "@/latex/preamble/macros";
import type { MacroKind } from "@/latex/preamble/model";

export const MACRO_KIND_LABELS: readonly { value: MacroKind; label: string }[] = [
  { value: "newcommand", label: "New command" },
  { value: "renewcommand", label: "Redefine command" },
  { value: "providecommand", label: "Command if missing" },
  { value: "DeclareMathOperator", label: "Math operator" },
];

/** Whether the draft can be saved: a name of letters, balanced braces, a definition. */
export function canSave(draft: MacroDraft): boolean {
  return (
    isCommandName(draft.name) && isBalanced(draft.definition) && draft.definition.trim() !== ""
  );
}

/** The messages under the fields; the name and brace ones only after a try. */
export function draftMessages(
  draft: MacroDraft,
  optional: string | null,
  tried: boolean,
): string[] {
  const messages: string[] = [];
  if (tried && !isCommandName(draft.name)) {
    messages.push("Use a backslash followed by letters, like \\R or \\norm.");
  }
  if (tried && !isBalanced(draft.definition)) messages.push("Close every brace in the definition.");
  if (draft.kind !== "DeclareMathOperator") {
    const unused = Array.from({ length: draft.args }, (_, index) => index + 1).filter(
      (number) => !draft.definition.includes(`#${number}`),
    );
    if (unused.length > 0) {
      messages.push(
        `The definition doesn't use ${unused.map((number) => `#${number}`).join(", ")}.`,
      );
    }
    if (optional !== null) {
      messages.push(`The first argument is optional and defaults to ${optional || "nothing"}.`);
    }
  }
  return messages;
}

/** The name with its backslash. */
export function withBackslash(name: string): string {
  return name.trim().replace(/^\\?/, "\\");
}
