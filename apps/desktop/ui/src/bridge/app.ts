import { call } from "./call";
import { takeOver, type Unlisten } from "./events";

export const appVersion = () => call<string>("plugin:app|version");

/** Whether this build can update itself: it was given an update server and its key. */
export const updatesAvailable = () => call<boolean>("updates_available");

/** The folder named on the command line, if any. */
export const startupProject = () => call<string | null>("startup_project");

/** Ends the program without asking again. */
export const quitApp = () => call("quit_app");

/** The system wants Orvu to end (a signal, a logout): save or ask, then call `quitApp`. */
export const onQuitRequested = (handler: () => void): Unlisten =>
  takeOver("app://quit-requested", handler);

/** Opens an https address in the user's browser; rejects for an address that is not allowed. */
export const openUrl = (url: string) => call("plugin:opener|open_url", { url });

/** Puts text on the clipboard; unlike `navigator.clipboard`, it needs no user gesture. */
export const copyText = (text: string) => call("plugin:clipboard|write_text", { text });
