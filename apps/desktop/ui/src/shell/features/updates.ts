import { appVersion, updatesAvailable } from "@/bridge/app";
import {
  checkForUpdate,
  closeUpdate,
  downloadUpdate,
  installUpdate,
  restartApp,
} from "@/bridge/updater";
import { scheduleDueChecks } from "@/panels/updater/due-checks";
import UpdateCard from "@/panels/updater/UpdateCard.svelte";
import { Updater } from "@/panels/updater/updater.svelte";
import { settings } from "@/settings/store.svelte";
import { onMount } from "svelte";
import type { App } from "../app.svelte";
import { view } from "../views/view";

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
    () => projects.stay(),
  );

  onMount(() => scheduleDueChecks(updater));

  actions.add({
    "check-updates": {
      run: () => updater.checkNow(),
      offered: () => updater.enabled,
      enabled: () => !updater.busy,
    },
  });
  slots.overlays.push(() => (updater.view ? view(UpdateCard, { updater }) : null));
}
