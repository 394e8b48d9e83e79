// The block menu: a small popup of entries that the menu model describes.

import { Check, ChevronRight } from "lucide";
import { element, withAttributes } from "@/kit/element";
import { iconElement } from "@/kit/icon";
import type { Choice, Menu, MenuEntry } from "@/latex/block-menu/menu";
import type { Operation } from "@/latex/block-menu/operations";
import { heldUntilLeft, type PendingEdits } from "../../pending-edits";

export interface MenuHandlers {
  run(op: Operation): void;
  commit(field: "label" | "name", value: string): void;
  /** `focusEditor` says whether the editor gets the focus back. */
  close(focusEditor: boolean): void;
  /** Where a field waits, while it holds typed text, to be asked for it before the project closes. */
  pendingEdits?: PendingEdits;
}

export type MenuPlacement = "below" | "side";

const MARGIN = 12;
const GAP = 6;
let menus = 0;

/** A stop is an element that takes the focus inside the menu. */
const STOPS = ".cm-block-menu-item:not([aria-disabled=true]), .cm-block-segment";

export class BlockMenuWidget {
  readonly dom: HTMLElement;
  private submenu: BlockMenuWidget | null = null;
  private submenuOwner: HTMLElement | null = null;
  private hoverTimer = 0;

  constructor(
    private menu: Menu,
    private readonly handlers: MenuHandlers,
    private readonly owner: { widget: BlockMenuWidget; label: string } | null = null,
  ) {
    this.dom = withAttributes(
      element("div", owner ? "cm-block-menu cm-block-submenu" : "cm-block-menu"),
      {
        role: "menu",
        id: `cm-block-menu-${++menus}`,
        tabindex: "-1",
      },
    );
    this.dom.addEventListener("keydown", (event) => this.key(event));
    this.dom.addEventListener("mousedown", (event) => {
      if (!(event.target instanceof HTMLInputElement)) event.preventDefault();
    });
    this.render();
  }

  update(menu: Menu): void {
    const focused = document.activeElement as HTMLElement | null;
    // A field's input stands for its row, which carries the stop's name.
    const stop = this.dom.contains(focused) ? focused?.closest<HTMLElement>("[data-stop]") : null;
    const id = stop?.dataset.stop;
    this.menu = menu;
    this.closeSubmenu();
    this.render();
    const stops = [...this.dom.querySelectorAll<HTMLElement>("[data-stop]")];
    stops.find((stop) => id && stop.dataset.stop === id)?.focus();
  }

  place(anchor: DOMRect, placement: MenuPlacement = "below"): void {
    const width = this.dom.offsetWidth || 240;
    const height = this.dom.offsetHeight || 200;
    const [viewWidth, viewHeight] = [window.innerWidth, window.innerHeight];
    let left = placement === "side" ? anchor.right + 4 : anchor.left;
    let top = placement === "side" ? anchor.top - 7 : anchor.bottom + GAP;
    if (placement === "side" && left + width > viewWidth - MARGIN) left = anchor.left - 4 - width;
    left = Math.max(MARGIN, Math.min(left, viewWidth - MARGIN - width));
    if (top + height > viewHeight - MARGIN) {
      top = placement === "side" ? viewHeight - MARGIN - height : anchor.top - GAP - height;
    }
    Object.assign(this.dom.style, { left: `${left}px`, top: `${Math.max(MARGIN, top)}px` });
  }

  focusFirst(): void {
    this.stops()[0]?.focus();
  }

  close(focusEditor: boolean): void {
    this.handlers.close(focusEditor);
  }

  destroy(): void {
    window.clearTimeout(this.hoverTimer);
    this.closeSubmenu();
    this.dom.remove();
  }

  /** Whether `target` lies in this menu or its open submenu. */
  holds(target: Node): boolean {
    return this.dom.contains(target) || (this.submenu?.holds(target) ?? false);
  }

  private stops(): HTMLElement[] {
    return [...this.dom.querySelectorAll<HTMLElement>(STOPS)].filter(
      (stop) =>
        !stop.classList.contains("cm-block-segment") ||
        stop.classList.contains("cm-block-segment-on") ||
        !stop.parentElement?.querySelector(".cm-block-segment-on"),
    );
  }

  private render(): void {
    const { title, entries } = this.menu;
    const children: HTMLElement[] = [];
    if (title) {
      const heading = element("div", "cm-block-menu-title", title);
      heading.id = `${this.dom.id}-title`;
      this.dom.setAttribute("aria-labelledby", heading.id);
      children.push(heading);
    } else {
      this.dom.setAttribute("aria-label", this.owner?.label ?? "Turn into");
    }
    for (const entry of entries) children.push(this.entryElement(entry));
    this.dom.replaceChildren(...children);
  }

  private row(
    entry: { id: string },
    className: string,
    role: string,
    ...content: (Node | string)[]
  ) {
    const made = withAttributes(element("div", `cm-block-menu-item${className}`, ...content), {
      role,
      tabindex: "-1",
    });
    made.dataset.stop = entry.id;
    made.addEventListener("mousemove", () => {
      if (document.activeElement !== made && !(document.activeElement instanceof HTMLInputElement))
        made.focus();
      this.hovered(made);
    });
    return made;
  }

  private entryElement(entry: MenuEntry): HTMLElement {
    switch (entry.type) {
      case "separator":
        return withAttributes(element("div", "cm-block-menu-separator"), { role: "separator" });
      case "action": {
        const made = this.row(
          entry,
          entry.danger ? " cm-block-menu-danger" : "",
          "menuitem",
          element("span", "cm-block-menu-label", entry.label),
        );
        if (entry.keys) made.append(element("span", "cm-block-menu-keys", entry.keys));
        if (entry.disabled) {
          made.setAttribute("aria-disabled", "true");
          made.title = entry.disabled;
        } else made.addEventListener("click", () => this.handlers.run(entry.op));
        return made;
      }
      case "switch": {
        const toggle = element(
          "span",
          `cm-block-switch${entry.checked ? " cm-block-switch-on" : ""}`,
        );
        const made = this.row(
          entry,
          "",
          "menuitemcheckbox",
          element("span", "cm-block-menu-label", entry.label),
          toggle,
        );
        made.setAttribute("aria-checked", String(entry.checked));
        made.addEventListener("click", () => this.handlers.run(entry.op));
        return made;
      }
      case "submenu": {
        const side = element("span", "cm-block-menu-side", iconElement(ChevronRight, 14));
        const made = this.row(
          entry,
          "",
          "menuitem",
          element("span", "cm-block-menu-label", entry.label),
          side,
        );
        withAttributes(made, { "aria-haspopup": "menu", "aria-expanded": "false" });
        made.addEventListener("click", () => this.openSubmenu(made, entry));
        return made;
      }
      case "field":
        return this.fieldElement(entry);
      case "segments": {
        const group = withAttributes(element("div", "cm-block-menu-group"), {
          role: "group",
          "aria-label": entry.label,
        });
        group.append(element("div", "cm-block-menu-caption", entry.label));
        const buttons = element("div", "cm-block-segments");
        for (const option of entry.options) buttons.append(this.segment(entry.id, option));
        group.append(buttons);
        return group;
      }
      case "choices": {
        const group = withAttributes(element("div", "cm-block-menu-group"), { role: "group" });
        if (entry.label) {
          group.setAttribute("aria-label", entry.label);
          group.append(element("div", "cm-block-menu-caption", entry.label));
        }
        for (const option of entry.options) group.append(this.choice(entry.id, option));
        return group;
      }
    }
  }

  private segment(group: string, option: Choice): HTMLElement {
    const made = withAttributes(
      element(
        "button",
        `cm-block-segment${option.checked ? " cm-block-segment-on" : ""}`,
        option.label,
      ),
      {
        type: "button",
        role: "menuitemradio",
        tabindex: "-1",
        "aria-checked": String(option.checked),
        title: option.hint,
      },
    );
    made.dataset.stop = `${group}:${option.id}`;
    made.addEventListener("click", () => this.handlers.run(option.op));
    made.addEventListener("mousemove", () => made.focus());
    return made;
  }

  private choice(group: string, option: Choice): HTMLElement {
    const check = element("span", "cm-block-menu-check");
    if (option.checked) check.append(iconElement(Check, 14));
    const made = this.row(
      { id: `${group}:${option.id}` },
      ` cm-block-menu-choice${option.checked ? " cm-block-menu-checked" : ""}`,
      "menuitemradio",
      check,
      element("span", "cm-block-menu-label", option.label),
    );
    if (option.hint) made.append(element("span", "cm-block-menu-hint", option.hint));
    made.setAttribute("aria-checked", String(option.checked));
    made.addEventListener("click", () => this.handlers.run(option.op));
    return made;
  }

  private fieldElement(entry: Extract<MenuEntry, { type: "field" }>): HTMLElement {
    const input = withAttributes(element("input", "cm-block-menu-input"), {
      spellcheck: "false",
      autocomplete: "off",
      placeholder: entry.placeholder,
      "aria-label": entry.label,
    });
    input.value = entry.value;
    const made = this.row(
      entry,
      " cm-block-menu-field",
      "menuitem",
      element("span", "cm-block-menu-label", entry.label),
      input,
    );
    made.addEventListener("focus", () => input.focus());
    let committed = entry.value.trim();
    const commit = () => {
      const value = input.value.trim();
      if (value === committed) return false;
      committed = value;
      this.handlers.commit(entry.field, value);
      return true;
    };
    input.addEventListener("keydown", (event) => {
      if (event.key === "Enter") {
        event.preventDefault();
        event.stopPropagation();
        commit();
        this.handlers.close(true);
      } else if (event.key === "Escape") {
        event.preventDefault();
        event.stopPropagation();
        input.value = entry.value;
        this.handlers.close(true);
      } else if (["ArrowUp", "ArrowDown"].includes(event.key) || event.code === "Tab") {
        event.preventDefault();
        event.stopPropagation();
        const back = event.key === "ArrowUp" || (event.code === "Tab" && event.shiftKey);
        commit();
        this.moveFrom(entry.id, back ? -1 : 1);
      } else event.stopPropagation();
    });
    input.addEventListener("blur", () => commit());
    heldUntilLeft(() => this.handlers.pendingEdits, input, commit);
    return made;
  }

  /** Focuses the stop next to the one named `id`; the menu may have been drawn anew since. */
  private moveFrom(id: string, step: 1 | -1): void {
    if (!this.dom.isConnected) return;
    const stops = this.stops();
    const at = stops.findIndex((stop) => stop.dataset.stop === id);
    if (stops.length) stops[(at + step + stops.length) % stops.length].focus();
  }

  private hovered(row: HTMLElement): void {
    window.clearTimeout(this.hoverTimer);
    const isOwner = row === this.submenuOwner;
    if (row.getAttribute("aria-haspopup") === "menu" && !isOwner) {
      this.hoverTimer = window.setTimeout(() => row.click(), 120);
    } else if (this.submenu && !isOwner) {
      this.hoverTimer = window.setTimeout(() => this.closeSubmenu(), 160);
    }
  }

  private openSubmenu(row: HTMLElement, entry: Extract<MenuEntry, { type: "submenu" }>): void {
    if (this.submenuOwner === row) return;
    this.closeSubmenu();
    const menu: Menu = {
      title: "",
      entries: [{ type: "choices", id: entry.id, label: "", options: entry.choices }],
    };
    this.submenu = new BlockMenuWidget(menu, this.handlers, { widget: this, label: entry.label });
    this.submenuOwner = row;
    row.setAttribute("aria-expanded", "true");
    document.body.append(this.submenu.dom);
    this.submenu.place(row.getBoundingClientRect(), "side");
    // It opens on what the block is now, as a list of choices does.
    const checked = this.submenu
      .stops()
      .find((stop) => stop.getAttribute("aria-checked") === "true");
    if (checked) checked.focus();
    else this.submenu.focusFirst();
  }

  private closeSubmenu(): void {
    if (!this.submenu) return;
    this.submenuOwner?.setAttribute("aria-expanded", "false");
    this.submenu.destroy();
    this.submenu = null;
    this.submenuOwner = null;
  }

  private find(id: string): Operation | null {
    const entry = this.menu.entries.find((candidate) => candidate.id === id);
    return entry && entry.type === "action" && !entry.disabled ? entry.op : null;
  }

  private runCommon(id: string, event: KeyboardEvent): void {
    const op = this.owner ? this.owner.widget.find(id) : this.find(id);
    event.preventDefault();
    if (op) this.handlers.run(op);
  }

  private key(event: KeyboardEvent): void {
    if (event.target instanceof HTMLInputElement) return;
    event.stopPropagation();
    const stops = this.stops();
    const focusedNow = document.activeElement as HTMLElement | null;
    // A segment group is one stop, which stands for whichever of its segments has the focus.
    const current = stops.findIndex(
      (stop) =>
        stop === focusedNow ||
        (stop.classList.contains("cm-block-segment") &&
          stop.parentElement === focusedNow?.parentElement),
    );
    const focus = (index: number) => {
      event.preventDefault();
      if (stops.length) stops[(index + stops.length) % stops.length].focus();
    };
    const active = document.activeElement as HTMLElement | null;
    const shift = event.shiftKey;
    const plain = !event.ctrlKey && !event.metaKey && !event.altKey;
    // WebKitGTK names Shift+Tab "Unidentified", so the physical key decides.
    if (event.key === "ArrowDown" || (event.code === "Tab" && !shift)) return focus(current + 1);
    if (event.key === "ArrowUp" || (event.code === "Tab" && shift)) return focus(current - 1);
    if (event.key === "Home") return focus(0);
    if (event.key === "End") return focus(stops.length - 1);
    if (event.key === "ArrowRight" || event.key === "ArrowLeft") {
      event.preventDefault();
      const segments = active?.classList.contains("cm-block-segment")
        ? ([...(active.parentElement?.children ?? [])] as HTMLElement[])
        : null;
      if (segments) {
        const at = segments.indexOf(active!);
        segments[
          (at + (event.key === "ArrowRight" ? 1 : -1) + segments.length) % segments.length
        ]?.focus();
      } else if (event.key === "ArrowRight" && active?.getAttribute("aria-haspopup") === "menu")
        active.click();
      else if (event.key === "ArrowLeft" && this.owner) this.backToOwner();
      return;
    }
    if (event.key === "Enter" || event.key === " ") {
      event.preventDefault();
      active?.click();
      return;
    }
    if (event.key === "Escape") {
      event.preventDefault();
      if (this.owner) this.backToOwner();
      else this.handlers.close(true);
      return;
    }
    if ((event.key === "Backspace" || event.key === "Delete") && plain && !shift)
      return this.runCommon("delete", event);
    if (event.ctrlKey && !event.altKey && event.code === "KeyD")
      return this.runCommon("duplicate", event);
    if ((event.ctrlKey || event.metaKey) && event.altKey && !shift && event.code === "KeyE")
      return this.runCommon("latex", event);
    if (event.key.length === 1 && plain) {
      const letter = event.key.toLowerCase();
      const labels = stops.map((stop) =>
        (
          stop.querySelector(".cm-block-menu-label")?.textContent ??
          stop.textContent ??
          ""
        ).toLowerCase(),
      );
      for (let step = 1; step <= stops.length; step++) {
        const index = (current + step) % stops.length;
        if (labels[index].startsWith(letter)) return focus(index);
      }
    }
    if (!["Shift", "Control", "Alt", "Meta"].includes(event.key)) event.preventDefault();
  }

  private backToOwner(): void {
    const owner = this.owner!.widget;
    const row = owner.submenuOwner;
    owner.closeSubmenu();
    row?.focus();
  }
}
