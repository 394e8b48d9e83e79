import { mount, unmount } from "svelte";
import type { MenuEntry } from "@/kit/menu/entries";
import Menu from "@/kit/menu/Menu.svelte";

/** Closes the block menu that is open, so that a second one never stands beside it. */
let closeOpen: (() => void) | null = null;

/**
 * Opens a menu under `button` whose focus starts on its checked entry, scrolled to the middle.
 * It closes on a choice, on Escape and on a press outside it.
 */
export function openBlockMenu(
  button: HTMLElement,
  label: string,
  entries: readonly MenuEntry[],
  onChoose: (id: string) => void,
): void {
  closeOpen?.();
  const target = document.createElement("div");
  document.body.append(target);
  const close = () => {
    if (closeOpen !== close) return;
    closeOpen = null;
    button.setAttribute("aria-expanded", "false");
    void unmount(menu).then(() => target.remove());
  };
  const menu = mount(Menu, {
    target,
    props: { label, entries, anchor: { below: button, align: "left" }, onChoose, onClose: close },
  });
  closeOpen = close;
  button.setAttribute("aria-expanded", "true");
  const checked = target.querySelector<HTMLElement>("[aria-checked=true]");
  checked?.focus({ preventScroll: true });
  checked?.scrollIntoView({ block: "center" });
}
