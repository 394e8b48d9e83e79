const MODIFIER_KEY = /^(Meta|Control|Alt|Shift|CapsLock|Fn|FnLock|Hyper|Super|OS)$/;

/** Decides when the chrome around the editor fades: from typing until the user turns elsewhere. */
export class TypingFade {
  faded = $state(false);
  readonly #allowed: () => boolean;
  #pointerAt = "";

  constructor(allowed: () => boolean) {
    this.#allowed = allowed;
    $effect(() => {
      if (!allowed()) this.end();
    });
  }

  typed(): void {
    this.faded = this.#allowed();
  }

  key(event: Pick<KeyboardEvent, "key" | "ctrlKey" | "metaKey">): void {
    if ((event.ctrlKey || event.metaKey) && !MODIFIER_KEY.test(event.key)) this.end();
  }

  /** Text that moves under a resting pointer also reports movement, so the position decides. */
  pointerMoved(event: Pick<PointerEvent, "screenX" | "screenY">): void {
    const position = `${event.screenX},${event.screenY}`;
    if (position !== this.#pointerAt) this.end();
    this.#pointerAt = position;
  }

  end(): void {
    this.faded = false;
  }
}
