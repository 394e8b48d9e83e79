export interface Snippet {
  /** The word that offers it. */
  trigger: string;
  label: string;
  detail?: string;
  /** A template whose fields are written `${name}`. */
  body: string;
  /** It builds in math only. */
  math?: boolean;
  /** It builds only in documents of this class, such as slides in `beamer`. */
  documentClass?: string;
}

/** Whether the text before the cursor ends in a command name or inside a just-opened argument. */
export function asksServer(before: string): boolean {
  return /\\[a-zA-Z@]*$|\{[^{}\s]*$/.test(before);
}

/** The characters of the names and paths that the server completes. */
export const NAME_CHARACTERS = /[\p{L}\p{N}_@:*./-]*/u;

/** The word before the cursor that snippets are looked up by; null when none are offered. */
export function snippetWord(before: string, explicit: boolean): string | null {
  let start = before.length;
  while (start > 0 && /[\w-]/.test(before[start - 1])) start--;
  while (before[start] === "-") start++;
  const word = before.slice(start);
  if (/[\\{/\p{L}]/u.test(before.charAt(start - 1)) || /^[^a-zA-Z]/.test(word)) return null;
  return explicit || word.length >= 2 ? word : null;
}

export function matchingSnippets<Offered extends Snippet>(
  snippets: readonly Offered[],
  word: string,
  explicit: boolean,
): Offered[] {
  const typed = word.toLowerCase();
  return snippets.filter(
    ({ trigger, label }) =>
      trigger.toLowerCase().startsWith(typed) || (explicit && label.toLowerCase().includes(typed)),
  );
}

/**
 * The body as an editor template, in which `\{` would otherwise stand for a bare brace. Tab
 * after the body's last field goes on to the end of the inserted text, so the keyboard stays in
 * the editor.
 */
export function snippetTemplate(body: string): string {
  // CodeMirror reads `\{` as an escaped brace and `#{` as a field: both stay as written.
  const template = body.replace(/\\[{}]/g, "\\$&").replace(/#\{/g, "#\\{");
  return withEndStop(template);
}

const FIELD = /(?<!\\)[$#]\{[^{}]*\}/;
const FIELD_AT_END = new RegExp(`${FIELD.source}$`);

/**
 * A template whose fields end before its end, or that has a single one, with one more empty field
 * at its end: CodeMirror ends a snippet on its last field, and a single field is no snippet at
 * all, so Tab from there would leave the editor.
 */
export function withEndStop(template: string): string {
  // Fields of one name are one field; each empty one is a field of its own.
  const found = template.match(new RegExp(FIELD.source, "g")) ?? [];
  const fields = new Set(found.map((field, index) => (field.endsWith("{}") ? index : field)));
  const ended = fields.size > 1 && FIELD_AT_END.test(template);
  return fields.size === 0 || ended ? template : `${template}\${}`;
}
