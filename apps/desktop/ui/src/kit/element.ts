/** An element for code that builds its own, such as the editor's widgets. Strings become text. */
export function element<Tag extends keyof HTMLElementTagNameMap>(
  tag: Tag,
  className = "",
  ...children: (Node | string)[]
): HTMLElementTagNameMap[Tag] {
  const made = document.createElement(tag);
  if (className) made.className = className;
  made.append(...children);
  return made;
}

/** Sets the attributes that have a value, and answers `target`. */
export function withAttributes<Target extends Element>(
  target: Target,
  attributes: Record<string, string | null | undefined>,
): Target {
  for (const [name, value] of Object.entries(attributes)) {
    if (value != null) target.setAttribute(name, value);
  }
  return target;
}

/** Runs `press` when the main button goes down on `target`, which leaves the focus where it is. */
export function onPress(target: HTMLElement, press: (event: MouseEvent) => void): void {
  target.addEventListener("mousedown", (event) => {
    if (event.button !== 0) return;
    event.preventDefault();
    press(event);
  });
}

export function button(className: string, label: string, click: () => unknown): HTMLButtonElement {
  const made = element("button", className, label);
  made.type = "button";
  made.addEventListener("click", () => void click());
  return made;
}

/** `always`, and each of the `optional` classes that is switched on. */
export function classNames(always: string, optional: Record<string, boolean>): string {
  return [always, ...Object.keys(optional).filter((name) => optional[name])].join(" ");
}
