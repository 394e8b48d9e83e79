/**
 * Lets what the writer typed be drawn before work that can wait, such as putting up a newly
 * painted PDF page: a key that has arrived and not yet been shown goes first.
 */
let shown: Promise<void> | null = null;

function follow(): void {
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
