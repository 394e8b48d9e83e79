import { call } from "./call";
import { listenDuring } from "./events";

/** A newer version that the update server offers; `rid` names it until it is closed. */
export interface UpdateHandle {
  rid: number;
  version: string;
  currentVersion: string;
  date: string | null;
  /** The release notes. */
  body: string;
}

export type DownloadEvent =
  | { event: "Started"; data: { contentLength: number | null } }
  | { event: "Progress"; data: { chunkLength: number } }
  | { event: "Finished"; data: object };

/** Asks the update server; null when it has nothing newer. */
export const checkForUpdate = (timeout: number) =>
  call<UpdateHandle | null>("plugin:updater|check", { timeout });

/** Downloads the update and checks its signature; `onEvent` follows the download. */
export function downloadUpdate(
  update: UpdateHandle,
  onEvent: (event: DownloadEvent) => void,
): Promise<void> {
  return listenDuring<DownloadEvent & { rid: number }, null>(
    "updater://download",
    (delivered) => {
      if (delivered.rid === update.rid) onEvent(delivered);
    },
    () => call("plugin:updater|download", { rid: update.rid }),
  ).then(() => undefined);
}

/** Puts the downloaded update in the place of the program. */
export const installUpdate = (update: UpdateHandle) =>
  call("plugin:updater|install", { rid: update.rid });

/** Lets the shell forget an update, and its download. */
export const closeUpdate = (update: UpdateHandle) =>
  call("plugin:resources|close", { rid: update.rid });

/** Starts the program anew, from the file that was installed. */
export const restartApp = () => call("plugin:process|restart");
