import { flushSync } from "svelte";

/**
 * Keeps `read` observed by an effect, as a view on the screen keeps what it draws, so that the
 * derived values it reads are kept between reads; answers how to stop.
 */
export function observed(read: () => unknown): () => void {
  const stop = $effect.root(() => {
    $effect(() => {
      read();
    });
  });
  flushSync();
  return stop;
}
