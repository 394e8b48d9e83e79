import type { Component } from "svelte";
import type { Closable, Lazy, View } from "./view";

/** A place for at most one view that loads on demand and can close itself, such as a side panel. */
export class ViewHost {
  /** Names what is open, from the moment it is asked for. */
  id = $state<string | null>(null);
  view = $state.raw<View | null>(null);
  #request = 0;

  /** Replaces what is open. The host gives the view its `onClose`. Resolves once it can be drawn. */
  async show<Props extends Closable>(
    id: string,
    load: Lazy<Props>,
    props: NoInfer<Omit<Props, "onClose">>,
  ): Promise<void> {
    const request = ++this.#request;
    this.id = id;
    try {
      const component = (await load()).default as Component<object>;
      if (request === this.#request) this.view = { component, props };
    } catch (failure) {
      if (request === this.#request) this.close();
      throw failure;
    }
  }

  async toggle<Props extends Closable>(
    id: string,
    load: Lazy<Props>,
    props: NoInfer<Omit<Props, "onClose">>,
  ): Promise<void> {
    if (this.id === id) this.close();
    else await this.show(id, load, props);
  }

  close(): void {
    this.#request++;
    this.id = null;
    this.view = null;
  }
}
