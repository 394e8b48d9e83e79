// @vitest-environment jsdom
import { expect, test, vi } from "vitest";
import { refocusWith, trapFocus } from "./focus-trap";

function field(): HTMLInputElement {
  const input = document.createElement("input");
  document.body.append(input);
  return input;
}

test("the focus goes back where it was, through the element's own way when it has one", () => {
  const dialog = document.createElement("div");
  const search = field();
  search.dataset.autofocus = "";
  dialog.append(search);
  document.body.append(dialog);
  for (const [index, element] of [field(), field()].entries()) {
    const refocus = vi.fn(() => element.focus());
    if (index === 1) refocusWith(element, refocus);
    element.focus();
    const release = trapFocus(dialog);
    expect(document.activeElement).toBe(search);
    release();
    expect(document.activeElement).toBe(element);
    expect(refocus).toHaveBeenCalledTimes(index);
  }
});
