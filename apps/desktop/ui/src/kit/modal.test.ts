// @vitest-environment jsdom
import { createRawSnippet, flushSync, mount, unmount } from "svelte";
import { expect, onTestFinished, test, vi } from "vitest";
import Modal from "./Modal.svelte";

function press(init: KeyboardEventInit) {
  const onSubmit = vi.fn();
  const view = mount(Modal, {
    target: document.body,
    props: {
      label: "Export",
      onClose: vi.fn(),
      onSubmit,
      children: createRawSnippet(() => ({ render: () => "<button>Export</button>" })),
    },
  });
  onTestFinished(() => unmount(view));
  flushSync();
  document
    .querySelector("button")
    ?.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true, ...init }));
  return onSubmit;
}

test.each([
  ["Ctrl", { ctrlKey: true }, 1],
  ["Command", { metaKey: true }, 1],
  ["no modifier", {}, 0],
])("Enter with %s runs the primary action", (_, init, runs) => {
  expect(press(init)).toHaveBeenCalledTimes(runs);
});
