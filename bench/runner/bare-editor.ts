/**
 * A second floor for Source mode: a CodeMirror view with nothing but the LaTeX language, made in
 * the same web view from the classes and the language that Orvu's own editor runs with, laid over
 * it at the same place and size and holding the same text with the caret at the same place. What
 * Orvu's editor takes beyond it is what Orvu's own features add to a keystroke.
 */
import type { Orvu } from "../../tests/e2e/harness/orvu";
import { timeKeys, type KeyTimes } from "./keystrokes";

/**
 * Runs in the page. The editor's classes are reached through its elements, since the page
 * exports nothing: the tile that CodeMirror keeps on the content element leads to the view, and
 * the view's configuration holds the language support, the one extension with both a `language`
 * and a `support`.
 */
function layBareEditor(): string | null {
  interface Config {
    base: unknown;
    compartments: Map<unknown, unknown>;
  }
  interface View {
    dom: HTMLElement;
    state: { doc: unknown; selection: { main: { head: number } }; config: Config };
    focus(): void;
  }
  type ViewClass = (new (config: object) => View) & {
    lineWrapping: unknown;
    scrollIntoView(position: number, options: object): unknown;
  };
  type StateClass = { create(config: object): unknown };
  const content = document.querySelector(".cm-editor .cm-content") as
    (Element & { cmTile?: { root?: { view?: View } } }) | null;
  const view = content?.cmTile?.root?.view;
  if (!view) return "no editor view was found";
  const seen = new Set<unknown>();
  const findSupport = (extension: unknown): unknown => {
    if (extension === null || typeof extension !== "object" || seen.has(extension)) return null;
    seen.add(extension);
    if ("language" in extension && "support" in extension) return extension;
    const inside = Array.isArray(extension)
      ? extension
      : "extension" in extension
        ? [(extension as { extension: unknown }).extension]
        : [];
    for (const part of inside) {
      const found = findSupport(part);
      if (found) return found;
    }
    return null;
  };
  const { config, doc, selection } = view.state;
  const support = findSupport([config.base, ...config.compartments.values()]);
  if (!support) return "the editor has no language support";
  const View = view.constructor as ViewClass;
  const State = view.state.constructor as unknown as StateClass;
  const place = view.dom.getBoundingClientRect();
  const host = document.createElement("div");
  host.id = "bench-bare-editor";
  Object.assign(host.style, {
    position: "fixed",
    left: `${place.left}px`,
    top: `${place.top}px`,
    width: `${place.width}px`,
    height: `${place.height}px`,
    zIndex: "2147483647",
    display: "flex",
    background: "white",
  });
  document.body.append(host);
  const head = selection.main.head;
  const bare = new View({
    state: State.create({
      doc,
      selection: { anchor: head },
      extensions: [support, View.lineWrapping],
    }),
    parent: host,
  });
  Object.assign(bare.dom.style, { flex: "1", height: "100%" });
  (bare as unknown as { dispatch(spec: object): void }).dispatch({
    effects: View.scrollIntoView(head, { y: "center" }),
  });
  bare.focus();
  return null;
}

/** Types `text` into a bare editor laid over Orvu's, which goes again afterwards. */
export async function timeBareEditor(orvu: Orvu, text: string): Promise<KeyTimes> {
  const failure = await orvu.browser.execute(layBareEditor);
  if (failure) throw new Error(`The bare editor couldn't be made: ${failure}.`);
  try {
    return await timeKeys(orvu, text);
  } finally {
    await orvu.browser.execute(() => {
      const host = document.querySelector("#bench-bare-editor");
      const content = host?.querySelector(".cm-content") as
        (Element & { cmTile?: { root?: { view?: { destroy(): void } } } }) | null;
      content?.cmTile?.root?.view?.destroy();
      host?.remove();
    });
  }
}
