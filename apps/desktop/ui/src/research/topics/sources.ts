import type { CardEntry } from "@/bridge/research";
import type { TopicSource } from "./model";

/** A saved page's text as the model reads it: no source line, code, addresses or markup. */
export function cleanPageText(text: string): string {
  const lines = text.replace(/\r\n?/g, "\n").split("\n");
  const source = lines.findIndex((line) => line.startsWith("Saved from <"));
  if (source >= 0) lines.splice(source, 1);
  return lines
    .join("\n")
    .replace(/^```[^\n]*\n[\s\S]*?(^```[^\n]*$|(?![\s\S]))/gm, " ")
    .replace(/!?\[([^\]]*)\]\([^)]*\)/g, "$1")
    .replace(/\b(?:https?:\/\/|www\.)\S+/g, "")
    .replace(/^[ \t]*(?:[#>*+-][ \t]*)+/gm, "")
    .replace(/[*_`]/g, "")
    .slice(0, 3000);
}

function fileTitle(entry: CardEntry): string {
  const name = entry.file?.split("/").pop() ?? "";
  const stem = name.includes(".") ? name.slice(0, name.lastIndexOf(".")) : name;
  return stem.replace(/^[\p{L}\p{N}]{6,}-/u, "").replace(/[-_]/g, " ");
}

export function topicSource(entry: CardEntry, pageText: string | null): TopicSource {
  const title = entry.title?.trim() ?? "";
  const isFile = entry.kind === "pdf" || entry.kind === "image" || entry.kind === "file";
  return {
    id: entry.id,
    title: title || (isFile ? fileTitle(entry) : ""),
    description: entry.description ?? "",
    note: entry.note,
    quote: entry.quote ?? "",
    topics: entry.topics,
    text: pageText ? cleanPageText(pageText) : "",
  };
}
