import { appVersion, updatesAvailable } from "@/bridge/app";
import {
  checkForUpdate,
  closeUpdate,
  downloadUpdate,
  installUpdate,
  restartApp,
} from "@/bridge/updater";
import UpdateCard from "@/panels/updater/UpdateCard.svelte";
import { Updater } from "@/panels/updater/updater.svelte";
import { settings } from "@/settings/store.svelte";
import { onMount } from "svelte";
import type { App } from "../app.svelte";
import { view } from "../views/view";

/** How often the due check looks at the clock; a check runs at most once a day. */
const DUE_CHECK_EVERY_MS = 15 * 60_000;

/** Updates of a build that was given an update server: the card, the check and its menu entry. */
export default function updates({ actions, projects, slots }: App): void {
  const updater = new Updater(
    {
      updatesAvailable,
      appVersion,
      check: checkForUpdate,
      download: downloadUpdate,
      install: async (update) => void (await installUpdate(update)),
      close: closeUpdate,
      restart: restartApp,
    },
    settings,
    () => projects.mayLeave(),
  );

  onMount(() => {
    let timer: ReturnType<typeof setInterval> | undefined;
    void updater.start().then(() => {
      if (!updater.enabled) return;
      updater.checkIfDue();
      timer = setInterval(() => updater.checkIfDue(), DUE_CHECK_EVERY_MS);
    });
    return () => clearInterval(timer);
  });

  actions.add({
    "check-updates": {
      run: () => updater.checkNow(),
      offered: () => updater.enabled,
      enabled: () => !updater.busy,
    },
  });
  slots.overlays.push(() => (updater.view ? view(UpdateCard, { updater }) : null));
}
