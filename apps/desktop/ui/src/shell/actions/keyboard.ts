import { isComposing } from "@/kit/focus-trap";
import { closeMenus } from "@/kit/menu/dismiss";
import { modals } from "@/kit/modals.svelte";
import { match } from "@/settings/shortcuts";
import { settings } from "@/settings/store.svelte";
import type { App } from "../app.svelte";

/** Fields and whatever lies in a side panel may have their own use for Escape. */
const MAY_USE_ESCAPE = "input, textarea, select, .side-panel";

const comesFrom = (event: Event, selector: string) =>
  event.target instanceof Element && event.target.closest(selector) !== null;

/** A field whose list is open takes Ctrl+N and Ctrl+P to move through it. */
const OPEN_LIST = "[aria-haspopup=listbox][aria-expanded=true]";

function movesInList(event: KeyboardEvent): boolean {
  const plainCtrl = event.ctrlKey && !event.altKey && !event.shiftKey && !event.metaKey;
  return (
    plainCtrl && (event.code === "KeyN" || event.code === "KeyP") && comesFrom(event, OPEN_LIST)
  );
}

function consume(event: KeyboardEvent): void {
  event.preventDefault();
  event.stopPropagation();
}

/** Closes what Escape closes next in the open project, or on the start screen. */
const dismiss = (app: App) => (app.projects.shown ?? app.layout).dismiss();

/** Sees every key press before the editor does: runs its action, or closes what Escape closes. */
export function onKeyFirst(app: App, event: KeyboardEvent): void {
  app.fade.key(event);
  if (modals.anyOpen || isComposing(event)) return;
  // A menu has Escape and its own plain keys; chords still run their actions, in its place.
  const inMenu = comesFrom(event, "[role=menu]");
  if (event.key === "Escape" && inMenu) return;
  if (event.key === "Escape" && !comesFrom(event, MAY_USE_ESCAPE) && dismiss(app)) {
    return consume(event);
  }
  if (movesInList(event)) return;
  const action = match(event, settings.current.shortcuts)?.action;
  if (!action || !app.actions.isEnabled(action)) return;
  if (inMenu) closeMenus();
  if (app.actions.run(action)) consume(event);
}

/** Sees the key presses that nothing else has used. */
export function onKeyLast(app: App, event: KeyboardEvent): void {
  if (event.key !== "Escape" || event.defaultPrevented || modals.anyOpen) return;
  if (!isComposing(event) && comesFrom(event, MAY_USE_ESCAPE) && dismiss(app)) {
    consume(event);
  }
}
