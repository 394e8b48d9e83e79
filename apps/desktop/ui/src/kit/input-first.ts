/**
 * Lets what the writer typed be drawn before work that can wait, such as putting up a newly
 * painted PDF page: a key that has arrived and not yet been shown goes first.
 */
let shown: Promise<void> | null = null;
/** When the latest key or composition step came. */
let lastInput = -Infinity;

function follow(): void {
  lastInput = performance.now();
  shown ??= new Promise((resolve) => {
    // The zero timeout from the next frame runs once that frame has been drawn.
    requestAnimationFrame(() =>
      setTimeout(() => {
        shown = null;
        resolve();
      }),
    );
  });
}

if (typeof window !== "undefined") {
  for (const type of ["keydown", "beforeinput", "compositionupdate"]) {
    window.addEventListener(type, follow, { capture: true, passive: true });
  }
}

/** Resolves at once, or once the frame that shows the latest key has been drawn. */
export function whenInputIsShown(): Promise<void> {
  return shown ?? Promise.resolve();
}

/**
 * Resolves once no key has come for `ms` milliseconds: at once when none has come for that long,
 * else when the writer pauses. An aborted `signal` resolves it at once, for its caller to give up.
 */
export function whenInputRests(ms: number, signal?: AbortSignal): Promise<void> {
  return new Promise((resolve) => {
    const check = () => {
      const left = lastInput + ms - performance.now();
      if (left <= 0 || signal?.aborted) resolve();
      else setTimeout(check, left);
    };
    check();
  });
}
