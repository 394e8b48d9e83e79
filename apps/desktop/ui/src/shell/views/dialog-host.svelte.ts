import { modals } from "@/kit/modals.svelte";
import type { Component } from "svelte";
import type { Closable, Lazy, View } from "./view";

/** The open dialogs, oldest first. `Dialogs.svelte` draws them. */
export class DialogHost {
  views = $state.raw<View[]>([]);

  /** Loads a dialog and shows it until it calls the `onClose` that the host gives it. */
  async open<Props extends Closable>(
    load: Lazy<Props>,
    props: NoInfer<Omit<Props, "onClose">>,
  ): Promise<void> {
    // Modal from the start, so that a chord pressed twice doesn't open it twice.
    const leave = modals.enter();
    try {
      const component = (await load()).default as Component<object>;
      this.views = [...this.views, { component, props }];
    } finally {
      leave();
    }
  }

  close(view: View): void {
    this.views = this.views.filter((other) => other !== view);
  }
}
