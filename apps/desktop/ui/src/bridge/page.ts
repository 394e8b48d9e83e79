import { openUrl } from "./app";
import { replayFileDrops } from "./drops";

const OUTSIDE_SCHEMES = new Set(["http:", "https:", "mailto:", "tel:"]);

/**
 * Gives the page what it needs of the shell in every window. Call it once, before mounting.
 * `onLinkFailure` hears why a link to the outside couldn't be opened.
 */
export function connectPage(onLinkFailure: (failure: unknown) => void): void {
  replayFileDrops();
  window.addEventListener("click", (event) => openLinkOutside(event, onLinkFailure));
}

function openLinkOutside(event: MouseEvent, onFailure: (failure: unknown) => void): void {
  if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
  const link = event.composedPath().find((node) => node instanceof HTMLAnchorElement);
  if (!link || !OUTSIDE_SCHEMES.has(link.protocol)) return;
  if (link.target !== "_blank" && !event.ctrlKey && !event.shiftKey) return;
  event.preventDefault();
  openUrl(link.href).catch(onFailure);
}
