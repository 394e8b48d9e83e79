/** Counts the modal surfaces on screen. While there is one, shortcuts and menus rest. */
class Modals {
  #count = 0;
  #anyOpen = $state(false);

  get anyOpen(): boolean {
    return this.#anyOpen;
  }

  /** Counts one more surface until the returned function is called. */
  enter(): () => void {
    this.#anyOpen = ++this.#count > 0;
    return () => {
      this.#anyOpen = --this.#count > 0;
    };
  }
}

export const modals = new Modals();
