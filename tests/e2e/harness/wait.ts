import { setTimeout as pause } from "node:timers/promises";

type Falsy = false | null | undefined | "" | 0;

/** Asks `probe` until it answers something truthy, and answers that. A throw counts as "not yet". */
export async function waitFor<Value>(
  what: string,
  probe: () => Value | Falsy | Promise<Value | Falsy>,
  timeout = 30_000,
): Promise<Value> {
  const deadline = Date.now() + timeout;
  let cause: unknown;
  while (Date.now() < deadline) {
    try {
      const value = await probe();
      if (value) return value;
    } catch (failure) {
      cause = failure;
    }
    await pause(25);
  }
  throw new Error(`Timed out waiting for ${what}`, { cause });
}
