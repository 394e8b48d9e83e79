import type { Change } from "../scan/changes";
import { inComment } from "../scan/comments";
import { findEnvironment } from "../scan/document";
import { lineEnd, lineStart } from "../scan/lines";
import { scanFile, type Include } from "./file-scan";

export function includeAt(text: string, line: number): Include | null {
  return scanFile(text).includes.find((include) => include.line === line) ?? null;
}

/** Puts `included`, the text of the file that `include` names, in the command's place. */
export function inlineInclude(text: string, include: Include, included: string): Change {
  const from = lineStart(text, include.from);
  const to = lineEnd(text, include.to);
  const before = text.slice(from, include.from).trim();
  const after = text.slice(include.to, to).trim();
  const body = include.command === "subfile" ? documentBody(included) : included;
  const insert = body.replace(/\n$/, "");
  if (!before && !after) return { from, to, insert };
  const swallowsRest = after !== "" && inComment(insert, insert.length);
  return { from: include.from, to: include.to, insert: swallowsRest ? `${insert}\n` : insert };
}

function documentBody(text: string): string {
  const document = findEnvironment(text, "document");
  if (!document) return text;
  const body = text.slice(document.begin.to, document.end?.from);
  return body.replace(/^[ \t]*(%.*)?\n/, "").trimEnd();
}
