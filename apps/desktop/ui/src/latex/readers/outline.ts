import { scanFile, type Heading } from "../outline/file-scan";
import { Scanner } from "../scan/scanner";
import { titleLineText } from "../title-text";

export type OutlineHeading = Pick<Heading, "level" | "title" | "label" | "line">;

/** The headings of one file, at most one a line. Those in definitions and verbatim text are none. */
export function readOutline(text: string): OutlineHeading[] {
  return scanFile(text)
    .headings.filter(({ line }, index, all) => line !== all[index - 1]?.line)
    .map(({ level, title, label, line }) => ({ level, title, label, line }));
}

/** The plain text of the first `\title`, without its notes; null when there is none or it is empty. */
export function readTitle(text: string): string | null {
  const title = new Scanner(text).first("title", "om");
  return (title && titleLineText(title.args[0].code)) || null;
}
