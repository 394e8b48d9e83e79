/**
 * WebKitGTK hides files dragged in from outside: the page sees a list of links and no `files`.
 * The shell tells us which files a drag carries, and we replay its events with `File` objects,
 * so that views handle drops the ordinary way.
 */
import { callForBytes } from "./call";
import { showMessage } from "./dialogs";
import { listen } from "./events";
import { failureText } from "./failure";

interface DraggedFile {
  path: string;
  name: string;
  type: string;
}

const paths = new WeakMap<File, string>();

/** Where a dropped file lies on disk; null for a file that came another way. */
export function droppedPath(file: File): string | null {
  return paths.get(file) ?? null;
}

/** A dropped folder arrives as an empty file of this type. */
export function isDroppedFolder({ type }: { type: string }): boolean {
  return type === "inode/directory";
}

export function replayFileDrops(): void {
  let dragged: DraggedFile[] = [];
  listen<DraggedFile[]>("window://dragged-files", (files) => (dragged = files));

  const intercept = (event: DragEvent) => {
    const carriesLinks = event.dataTransfer?.types.includes("text/uri-list");
    if (!event.isTrusted || !carriesLinks || dragged.length === 0) return;
    event.stopImmediatePropagation();
    event.preventDefault();
    if (event.type === "drop") replayDrop(event, dragged).catch(reportUnreadable);
    else replayHover(event, dragged);
  };
  for (const type of ["dragenter", "dragover", "dragleave", "drop"] as const) {
    window.addEventListener(type, intercept, { capture: true });
  }
}

/** As in any browser, contents are not to be had before the drop. */
function replayHover(event: DragEvent, dragged: DraggedFile[]): void {
  const files = dragged.map(({ name, type }) => new File([], name, { type }));
  const unwanted = event.target?.dispatchEvent(withFiles(event, files));
  if (event.dataTransfer) event.dataTransfer.dropEffect = unwanted ? "none" : "copy";
}

async function replayDrop(event: DragEvent, dragged: DraggedFile[]): Promise<void> {
  const files = await Promise.all(dragged.map(readDropped));
  // Looked up again: the element under the pointer may have been redrawn during the reading.
  const target = document.elementFromPoint(event.clientX, event.clientY);
  target?.dispatchEvent(withFiles(event, files));
}

async function readDropped({ path, name, type }: DraggedFile): Promise<File> {
  const bytes = isDroppedFolder({ type }) ? [] : [await callForBytes("plugin:drop|read", { path })];
  const file = new File(bytes, name, { type });
  paths.set(file, path);
  return file;
}

function reportUnreadable(failure: unknown): Promise<void> {
  return showMessage(`Couldn't read the dropped file. ${failureText(failure)}`, { kind: "error" });
}

function withFiles(event: DragEvent, files: File[]): DragEvent {
  const dataTransfer = new DataTransfer();
  for (const file of files) dataTransfer.items.add(file);
  const { clientX, clientY, altKey, ctrlKey, metaKey, shiftKey, relatedTarget } = event;
  const pointer = { clientX, clientY, altKey, ctrlKey, metaKey, shiftKey, relatedTarget };
  return new DragEvent(event.type, { ...pointer, dataTransfer, bubbles: true, cancelable: true });
}
