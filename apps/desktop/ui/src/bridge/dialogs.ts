/** The system's own file pickers and message boxes, modal to the calling window. */
import { call, callForBytes } from "./call";

export interface FileFilter {
  name: string;
  /** Without dots; letter case does not matter. */
  extensions: readonly string[];
}

export interface PickerOptions {
  title?: string;
  /** Where the picker starts; for saving, a file name or a whole path. */
  defaultPath?: string;
  filters?: readonly FileFilter[];
}

export interface MessageOptions {
  title?: string;
  kind?: "info" | "warning" | "error";
}

/** Answers null when cancelled. */
export async function pickFolder(options: PickerOptions = {}): Promise<string | null> {
  return (await open({ ...options, directory: true })).at(0) ?? null;
}

/** Answers null when cancelled. */
export async function pickFile(options: PickerOptions = {}): Promise<string | null> {
  return (await open(options)).at(0) ?? null;
}

/** Answers no paths when cancelled. */
export function pickFiles(options: PickerOptions = {}): Promise<string[]> {
  return open({ ...options, multiple: true });
}

/** The bytes of a file that the user has just chosen in this window's open picker. */
export function readPicked(path: string): Promise<Uint8Array<ArrayBuffer>> {
  return callForBytes("plugin:dialog|read", { path });
}

/**
 * Asks where to save, confirming a replacement. With a single filter the name gets its extension.
 * Answers null when cancelled.
 */
export function pickSavePath(options: PickerOptions = {}): Promise<string | null> {
  return call("plugin:dialog|save", options);
}

export async function showMessage(message: string, options: MessageOptions = {}): Promise<void> {
  await choose(message, ["OK"], options);
}

/**
 * Asks a question with up to three buttons and answers the label of the chosen one. The first
 * is the default; the last is also the answer when the box is dismissed.
 */
export function choose<const Label extends string>(
  message: string,
  buttons: readonly Label[],
  options: MessageOptions = {},
): Promise<Label> {
  return call("plugin:dialog|message", { ...options, message, buttons });
}

function open(options: PickerOptions & { directory?: boolean; multiple?: boolean }) {
  return call<string[]>("plugin:dialog|open", options);
}
