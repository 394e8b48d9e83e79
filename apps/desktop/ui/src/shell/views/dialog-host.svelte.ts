import { modals } from "@/kit/modals.svelte";
import type { Component } from "svelte";
import type { Closable, Lazy, View } from "./view";

/** What a dialog is given: its props, or the work that finds them out before it is shown. */
export type DialogProps<Props extends Closable> =
  Omit<Props, "onClose"> | (() => Promise<Omit<Props, "onClose">>);

/** The open dialogs, oldest first. `Dialogs.svelte` draws them. */
export class DialogHost {
  views = $state.raw<View[]>([]);

  /**
   * Loads a dialog and shows it until it calls the `onClose` that the host gives it. Props given
   * as a function are worked out while the dialog loads.
   */
  async open<Props extends Closable>(
    load: Lazy<Props>,
    props: NoInfer<DialogProps<Props>>,
  ): Promise<void> {
    // Modal from the start, its props still being worked out, so that a chord pressed twice
    // doesn't open it twice.
    const leave = modals.enter();
    try {
      const [loaded, given] = await Promise.all([
        load(),
        typeof props === "function" ? props() : props,
      ]);
      const component = loaded.default as Component<object>;
      this.views = [...this.views, { component, props: given }];
    } finally {
      leave();
    }
  }

  close(view: View): void {
    this.views = this.views.filter((other) => other !== view);
  }
}
