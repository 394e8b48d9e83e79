import { Desktop } from "../../tests/e2e/harness/desktop";
import { Orvu, type StartOptions } from "../../tests/e2e/harness/orvu";
import type { Figure } from "./figure";

/** Starts the real program on a desktop of its own for as long as `measure` yields figures. */
export async function* withOrvu(
  options: StartOptions,
  measure: (orvu: Orvu) => AsyncIterable<Figure>,
): AsyncIterable<Figure> {
  const desktop = await Desktop.start();
  try {
    yield* measure(await Orvu.start(desktop, options));
  } finally {
    await desktop.stop();
  }
}
