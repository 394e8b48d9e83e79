import type { Updater } from "./updater.svelte";

/** The first look waits until the start's own work is done. */
export const FIRST_DUE_CHECK_MS = 15_000;
/** How often the clock is looked at afterwards; the updater itself checks at most once a day. */
export const DUE_CHECK_EVERY_MS = 3_600_000;

/**
 * Starts `updater` and, once it reports itself enabled, asks it whether a check is due: first
 * `FIRST_DUE_CHECK_MS` later, then every `DUE_CHECK_EVERY_MS`. The answer stops the timer.
 */
export function scheduleDueChecks(
  updater: Pick<Updater, "start" | "enabled" | "checkIfDue">,
): () => void {
  let stopped = false;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const look = (after: number) => {
    timer = setTimeout(() => {
      updater.checkIfDue();
      look(DUE_CHECK_EVERY_MS);
    }, after);
  };
  void updater.start().then(() => {
    if (!stopped && updater.enabled) look(FIRST_DUE_CHECK_MS);
  });
  return () => {
    stopped = true;
    clearTimeout(timer);
  };
}
