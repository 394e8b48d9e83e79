import { element } from "@/kit/element";

/** The two lines of a card that stands for a file. */
export function cardText(title: string, detail: string): HTMLElement {
  return element(
    "span",
    "cm-include-text",
    element("span", "cm-include-title truncate", title),
    element("span", "cm-include-detail truncate", detail),
  );
}
