import type { Component } from "svelte";

/** A component with its props, for a place that doesn't know which component it shows. */
export interface View {
  component: Component<object>;
  props: object;
}

/** `() => import("./SomeDialog.svelte")`: the code is fetched when the view is first shown. */
export type Lazy<Props extends object> = () => Promise<{ default: Component<Props> }>;

export interface Closable {
  onClose: () => void;
}

/** A prop that has to follow some state is written as a getter. */
export function view<Props extends object>(
  component: Component<Props>,
  props: NoInfer<Props>,
): View {
  return { component: component as Component<object>, props };
}
