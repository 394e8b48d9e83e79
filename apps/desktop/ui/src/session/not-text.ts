/** Files whose bytes are no UTF-8 text, which Orvu can neither show nor keep in the history. */
import { failureText } from "@/bridge/failure";
import { fileName } from "@/kit/paths";

/** Whether a read failed because the file's bytes are not UTF-8 text. */
export function isNotText(failure: unknown): boolean {
  return failureText(failure).endsWith(": stream did not contain valid UTF-8");
}

/** What to tell the writer of an open file that another program saved in another encoding. */
export function changedToNotText(path: string): string {
  return `${fileName(path)} was changed by another program and is no longer UTF-8 text.`;
}

/** The same for a file that Orvu would change without having it open. */
export function notTextToChange(path: string): string {
  return `${fileName(path)} isn't UTF-8 text, so Orvu can't change it. Save it as UTF-8 in the program that wrote it.`;
}

/** Why a file didn't open, in the writer's words where its encoding stopped it. */
export function openFailureText(failure: unknown): string {
  const text = failureText(failure);
  if (!isNotText(failure)) return text;
  const path = text.slice(0, text.lastIndexOf(": stream did not contain valid UTF-8"));
  return `${fileName(path)} isn't UTF-8 text, so Orvu can't open it.`;
}

/** Runs `read`, which rejects in the writer's words when `path` isn't UTF-8 text. */
export async function readingText<T>(path: string, read: () => Promise<T>): Promise<T> {
  try {
    return await read();
  } catch (failure) {
    throw isNotText(failure) ? new Error(notTextToChange(path)) : failure;
  }
}
