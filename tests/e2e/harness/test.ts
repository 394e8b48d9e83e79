import { expect, test as plainTest } from "vitest";
import { Desktop } from "./desktop";
import { Orvu, type StartOptions } from "./orvu";

interface Fixtures {
  desktop: Desktop;
  /** Starts the program. Call it again after `quit` for a restart as the same user. */
  start: (options?: StartOptions) => Promise<Orvu>;
}

/**
 * Vitest's `test` with a desktop of its own. An uncaught error in a page fails the test, and a
 * failed test leaves a picture of the screen in build/screenshots.
 */
export const test = plainTest.extend<Fixtures>({
  desktop: async ({ task }, use) => {
    const desktop = await Desktop.start();
    await use(desktop);
    try {
      if (task.result?.state !== "fail") return;
      console.error(`The screen: ${await desktop.screenshot(`failed ${task.name}`)}`);
    } finally {
      await desktop.stop();
    }
  },

  start: async ({ desktop, task }, use) => {
    const started: Orvu[] = [];
    await use(async (options) => {
      const orvu = await Orvu.start(desktop, options);
      started.push(orvu);
      return orvu;
    });
    if (task.result?.state === "fail") console.error(...started.map((orvu) => orvu.process.output));
    const uncaught = started.flatMap((orvu) => orvu.pageErrors());
    expect(uncaught, "uncaught errors in the page").toEqual([]);
  },
});
