// @vitest-environment jsdom
import { flushSync, mount, tick, unmount } from "svelte";
import { expect, it, onTestFinished } from "vitest";
import TypefacePicker from "./TypefacePicker.svelte";

it("closes its choices on Escape from the tabs as from the list, and keeps the key", async () => {
  // jsdom scrolls nothing.
  Element.prototype.scrollIntoView = () => {};
  const view = mount(TypefacePicker, {
    target: document.body,
    props: { id: "option-font", label: "Typeface", value: "palatino", onChange: () => {} },
  });
  onTestFinished(() => void unmount(view));
  const button = document.querySelector<HTMLButtonElement>("#option-font")!;
  for (const from of ["[role=tab]", "[role=option][data-value=palatino]"]) {
    button.click();
    flushSync();
    await tick();
    const escape = new KeyboardEvent("keydown", { key: "Escape", bubbles: true, cancelable: true });
    document.querySelector(from)!.dispatchEvent(escape);
    flushSync();
    expect([from, escape.defaultPrevented, button.getAttribute("aria-expanded")]).toEqual([
      from,
      true,
      "false",
    ]);
    expect(document.activeElement).toBe(button);
  }
});
