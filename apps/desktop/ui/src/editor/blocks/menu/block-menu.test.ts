// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { blockMenu } from "@/latex/block-menu/menu";
import { cutUnits, targetAt } from "@/latex/block-menu/units";
import { readBlocks } from "@/latex/blocks/read-blocks";
import { BlockMenuWidget, type MenuHandlers } from "./block-menu";

const FIGURE =
  "\\begin{figure}\n  \\centering\n  \\includegraphics[width=0.5\\linewidth]{plot}\n  \\caption{A}\n\\end{figure}\n";
const TEXT = `\\documentclass{article}\n\\begin{document}\n\\section{Intro}\n\n${FIGURE}\nPlain words.\n\\end{document}\n`;

function menuAt(needle: string) {
  const blocks = readBlocks(TEXT);
  const units = cutUnits(TEXT, blocks, TEXT.indexOf("\\begin{document}"));
  return blockMenu(TEXT, targetAt(TEXT, blocks, units, TEXT.indexOf(needle))!);
}

function open(needle: string) {
  const handlers: MenuHandlers = { run: vi.fn(), commit: vi.fn(), close: vi.fn() };
  const widget = new BlockMenuWidget(menuAt(needle), handlers);
  document.body.append(widget.dom);
  widget.focusFirst();
  return { widget, handlers };
}

/** WebKitGTK names Shift+Tab "Unidentified", so the menu must go by the key's code. */
const key = (key: string, init: KeyboardEventInit = {}) =>
  document.activeElement!.dispatchEvent(
    new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true, ...init }),
  );
const focused = () =>
  document.activeElement?.querySelector(".cm-block-menu-label")?.textContent ??
  document.activeElement?.textContent;

afterEach(() => document.body.replaceChildren());

describe("the block menu's keys", () => {
  it("go round the stops, enter a segment group at its chosen segment, and jump by letter", () => {
    open("\\includegraphics");
    expect(focused()).toBe("Half");
    key("ArrowRight");
    expect(focused()).toBe("Two thirds");
    key("Tab", { code: "Tab" });
    expect(focused()).toBe("Near this spot, or at the top of a page");
    key("Unidentified", { code: "Tab", shiftKey: true });
    key("Unidentified", { code: "Tab", shiftKey: true });
    expect(focused()).toBe("Delete");
    key("Home");
    expect(focused()).toBe("Half");
    key("e");
    expect(focused()).toBe("Exactly here");
    key("e");
    expect(focused()).toBe("Edit as LaTeX");
  });

  it("open a submenu on the current choice, and close it again, back on its row", () => {
    const { handlers } = open("\\section");
    expect(focused()).toBe("Turn into");
    key("ArrowRight");
    const submenu = document.querySelector(".cm-block-submenu")!;
    expect(submenu.getAttribute("aria-label")).toBe("Turn into");
    expect(focused()).toBe("Heading");
    key("ArrowDown");
    key("Enter");
    expect(handlers.run).toHaveBeenCalledWith({ kind: "text", to: "subsection" });
    key("ArrowLeft");
    expect(document.querySelector(".cm-block-submenu")).toBeNull();
    expect(focused()).toBe("Turn into");
    expect(document.activeElement?.getAttribute("aria-expanded")).toBe("false");
  });

  it("commit a field on Enter, and restore it on Escape", () => {
    const { handlers } = open("\\includegraphics");
    const input = document.querySelector<HTMLInputElement>(".cm-block-menu-input")!;
    input.focus();
    input.value = "plot";
    key("Escape");
    expect(input.value).toBe("");
    expect(handlers.commit).not.toHaveBeenCalled();
    input.value = " plot ";
    key("Enter");
    expect(handlers.commit).toHaveBeenCalledWith("label", "plot");
    expect(handlers.close).toHaveBeenCalledWith(true);
  });

  it.each([
    ["ArrowDown", {}, "Edit as LaTeX"],
    ["ArrowUp", {}, "Replace image..."],
    ["Tab", { code: "Tab" }, "Edit as LaTeX"],
    ["Unidentified", { code: "Tab", shiftKey: true }, "Replace image..."],
  ])(
    "commit a field on %s and go on to the neighbouring stop, after the menu is drawn anew",
    (name, init, next) => {
      const { widget, handlers } = open("\\includegraphics");
      // The gutter draws the menu again from the changed document, as here.
      vi.mocked(handlers.commit).mockImplementation(() =>
        widget.update(menuAt("\\includegraphics")),
      );
      const input = document.querySelector<HTMLInputElement>(".cm-block-menu-input")!;
      input.focus();
      input.value = "plot";
      key(name, init);
      expect(handlers.commit).toHaveBeenCalledWith("label", "plot");
      expect(focused()).toBe(next);
      expect(widget.dom.contains(document.activeElement)).toBe(true);
    },
  );
});
