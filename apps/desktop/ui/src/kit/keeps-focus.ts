import type { Attachment } from "svelte/attachments";
import { on } from "svelte/events";

/**
 * A press on the control leaves the focus where it was, as for a control beside the text being
 * written that acts on it: the keys still reach the control by Tab. Not for a control that opens a
 * menu or a field, which needs the focus itself.
 */
export const pressKeepsFocus: Attachment<HTMLElement> = (element) =>
  on(element, "mousedown", (event) => event.preventDefault());
