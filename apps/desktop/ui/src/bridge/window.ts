import { call } from "./call";
import { emitTo, takeOver, type Unlisten, type WindowLabel } from "./events";

declare global {
  /** Set by the shell before the page's scripts run. */
  var __ORVU_WINDOW__: WindowLabel | undefined;
}

export function windowLabel(): WindowLabel {
  return globalThis.__ORVU_WINDOW__ ?? "main";
}

/**
 * Holds back the user's requests to close this window. The window is destroyed when `mayClose`
 * answers true, and stays open otherwise.
 */
export function onCloseRequested(mayClose: () => boolean | Promise<boolean>): Unlisten {
  const decide = async () => {
    if (await mayClose()) await destroyWindow();
  };
  return takeOver("window://close-requested", () => void decide());
}

/** Closes this window without asking. The program ends with its main window. */
export async function destroyWindow(): Promise<void> {
  await call("plugin:window|destroy");
}

export async function focusWindow(): Promise<void> {
  await call("plugin:window|set_focus");
}

/** What the main window hears when another asks it to show Settings, with {section}. */
export const SETTINGS_REQUEST = "orvu://settings";

/** Brings the main window forward with Settings open at `section`. Never rejects. */
export function showSettingsInMain(section: string): Promise<void> {
  return emitTo("main", SETTINGS_REQUEST, { section });
}

/** Lets the pointer move the window; call it while the primary button is down. */
export async function startDragging(): Promise<void> {
  await call("plugin:window|start_dragging");
}

/** Why this window's page was started afresh, once: its web process crashed or ran out of memory. */
export function takeViewEnding(): Promise<"crashed" | "memory" | null> {
  return call("plugin:window|take_view_ending");
}
