import { startDragging } from "@/bridge/window";
import type { Attachment } from "svelte/attachments";
import { on } from "svelte/events";

/** Dragging the element's own background moves the window. */
export const dragsWindow: Attachment<HTMLElement> = (element) =>
  on(element, "mousedown", (event) => {
    if (event.target === element && event.button === 0) void startDragging();
  });
