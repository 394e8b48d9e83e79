import { createElement, type IconNode } from "lucide";

export const SVG_NAMESPACE = "http://www.w3.org/2000/svg";

/** The attributes that give all icons one look. Icons are decoration: their control has the label. */
export function iconAttributes(size: number) {
  return {
    width: size,
    height: size,
    viewBox: "0 0 24 24",
    fill: "none",
    stroke: "currentColor",
    "stroke-width": 1.75,
    "stroke-linecap": "round",
    "stroke-linejoin": "round",
    "aria-hidden": "true",
    style: "flex: none",
  } as const;
}

/** An icon for code that builds its own elements, such as the editor's widgets. */
export function iconElement(icon: IconNode, size = 15): SVGElement {
  return createElement(icon, iconAttributes(size));
}
