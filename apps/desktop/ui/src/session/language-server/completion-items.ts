/** The server's completion answers as the editor lists them. */

export interface ServerPosition {
  line: number;
  /** In UTF-16 code units. */
  character: number;
}

export type CompletionKind =
  "command" | "environment" | "label" | "citation" | "file" | "snippet" | "other";

export interface CompletionItem {
  label: string;
  kind: CompletionKind;
  insert: string;
  detail?: string;
  filter?: string;
  sort?: string;
  range?: { start: ServerPosition; end: ServerPosition };
}

const KINDS: Record<number, CompletionKind> = {
  2: "command",
  3: "command",
  13: "environment",
  7: "environment",
  18: "label",
  21: "citation",
  6: "citation",
  17: "file",
  19: "file",
};

const CONTEXTS: [RegExp, CompletionKind][] = [
  [/\\(?:begin|end)\{[^}]*$/, "environment"],
  [/\\[a-zA-Z]*ref\*?\{[^}]*$/, "label"],
  [/\\[a-zA-Z]*cite[a-zA-Z]*\*?(?:\[[^\]]*\])*\{[^}]*$/, "citation"],
  [
    /\\(?:input|include|includegraphics|subfile|import|bibliography|addbibresource)(?:\[[^\]]*\])?\{[^}]*$/,
    "file",
  ],
  [/\\[a-zA-Z@]*$/, "command"],
];

/** What the text before the cursor asks for, when the server doesn't say. */
export function contextKind(before: string): CompletionKind | null {
  return CONTEXTS.find(([pattern]) => pattern.test(before))?.[1] ?? null;
}

function typedPrefix(before: string): string {
  return /[\p{L}\p{N}_@:*-]*$/u.exec(before)?.[0] ?? "";
}

type Raw = Record<string, unknown>;

function textEdit(item: Raw): { newText: string; range?: CompletionItem["range"] } | null {
  const edit = item.textEdit as Raw | undefined;
  if (!edit || typeof edit.newText !== "string") return null;
  const range = (edit.range ?? edit.replace) as CompletionItem["range"] | undefined;
  return { newText: edit.newText, range };
}

/** The items of an answer, without those that only repeat what is typed. */
export function completionItems(answer: unknown, before: string): CompletionItem[] {
  const raw = Array.isArray(answer) ? answer : ((answer as Raw | null)?.items ?? []);
  if (!Array.isArray(raw)) return [];
  const fallback = contextKind(before) ?? "other";
  const typed = typedPrefix(before);
  return raw.flatMap((entry: Raw) => {
    if (typeof entry?.label !== "string" || (typed !== "" && entry.label === typed)) return [];
    const edit = textEdit(entry);
    const item: CompletionItem = {
      label: entry.label,
      kind: KINDS[entry.kind as number] ?? fallback,
      insert:
        edit?.newText ?? (typeof entry.insertText === "string" ? entry.insertText : entry.label),
    };
    if (typeof entry.detail === "string") item.detail = entry.detail;
    if (typeof entry.filterText === "string") item.filter = entry.filterText;
    if (typeof entry.sortText === "string") item.sort = entry.sortText;
    if (edit?.range) item.range = edit.range;
    return [item];
  });
}
