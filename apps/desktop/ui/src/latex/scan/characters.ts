/** Whether an odd run of backslashes stands before `position`. */
export function isEscaped(text: string, position: number): boolean {
  let start = position;
  while (text[start - 1] === "\\") start--;
  return (position - start) % 2 === 1;
}

/** The match of the sticky `pattern` that starts exactly at `position`. */
export function matchAt(pattern: RegExp, text: string, position: number): RegExpExecArray | null {
  pattern.lastIndex = position;
  return pattern.exec(text);
}

/** The position after the blanks and tabs at `position`. */
export function skipBlanks(text: string, position: number): number {
  while (text[position] === " " || text[position] === "\t") position++;
  return position;
}

/** The position at which the blanks and tabs before `position` start. */
export function skipBlanksBack(text: string, position: number): number {
  while (text[position - 1] === " " || text[position - 1] === "\t") position--;
  return position;
}

/** The position after the white space at `position`, line breaks included. */
export function skipSpace(text: string, position: number): number {
  while (text.charCodeAt(position) <= 32) position++;
  return position;
}

/** Makes every run of white space one blank and trims the ends. */
export function collapseSpace(text: string): string {
  return text.replace(/\s+/g, " ").trim();
}

const CONTROL_SEQUENCE = /\\(?:[a-zA-Z@]+|[^])/y;

/** The name (without backslash) of the control word or symbol at `position`. */
export function commandNameAt(text: string, position: number): string | null {
  CONTROL_SEQUENCE.lastIndex = position;
  return CONTROL_SEQUENCE.test(text) ? text.slice(position + 1, CONTROL_SEQUENCE.lastIndex) : null;
}

/** The set of the names in a list separated by white space. */
export function nameSet(names: string): ReadonlySet<string> {
  return new Set(names.trim().split(/\s+/));
}
