import { findClose } from "../scan/groups";

/** Whether `text` can stand between `open` and `close` without ending early or hiding `close`. */
function fitsBetween(open: string, text: string, close: string): boolean {
  const end = findClose(open + text + close, 0, close, {
    acrossParagraphs: true,
    skipComments: true,
  });
  return end === text.length + 1;
}

/** Whether the braces match, and no final comment or lone backslash would swallow a closing one. */
export function isBalanced(text: string): boolean {
  return fitsBetween("{", text, "}");
}

export function isOptionText(text: string): boolean {
  return fitsBetween("[", text, "]");
}

/** Letters only, with or without a backslash before them. */
export function isCommandName(text: string): boolean {
  return /^\\?[a-zA-Z]+$/.test(text.trim());
}

export function isPackageName(text: string): boolean {
  return /^[a-zA-Z0-9][\w.-]*$/.test(text.trim());
}
