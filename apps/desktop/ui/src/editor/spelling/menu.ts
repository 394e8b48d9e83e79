import { EditorView } from "@codemirror/view";
import type { SpellProvider } from "./provider";

/** The items of the menu, each with what it does. */
export function spellMenuItems(
  word: string,
  suggestions: readonly string[],
): { label: string; className: string; replace?: string; add?: true }[] {
  const items: { label: string; className: string; replace?: string; add?: true }[] =
    suggestions.length === 0
      ? [{ label: "No suggestions", className: "cm-spellEmpty" }]
      : suggestions.map((suggestion) => ({
          label: suggestion,
          className: "cm-spellItem",
          replace: suggestion,
        }));
  return [...items, { label: `Add “${word}” to dictionary`, className: "cm-spellAdd", add: true }];
}

/**
 * Opens the suggestions for a marked word below it; any edit, move or Escape closes them. None
 * open once the text, or the spelling, has changed before the suggestions came.
 */
export async function openSpellMenu(
  view: EditorView,
  range: { from: number; to: number },
  word: string,
  provider: SpellProvider,
  onAdded: () => void,
  isCurrent: () => boolean,
): Promise<void> {
  const asked = view.state.doc;
  const suggestions = await provider.suggest(word);
  // The right click itself may still move the cursor, so only an edit counts as moving on.
  if (view.state.doc !== asked || !isCurrent()) return;
  const coords = view.coordsAtPos(range.from);
  if (!coords) return;
  view.dom.querySelector(".cm-spellMenu")?.remove();
  const menu = Object.assign(document.createElement("div"), {
    className: "cm-spellMenu",
    role: "menu",
  });
  const close = () => {
    menu.remove();
    view.dom.removeEventListener("keydown", onKey, true);
    window.removeEventListener("pointerdown", onOutside, true);
    stopWatching();
  };
  const onKey = (event: KeyboardEvent) => {
    if (event.key !== "Escape") return;
    event.preventDefault();
    event.stopPropagation();
    close();
  };
  const onOutside = (event: PointerEvent) => {
    if (!menu.contains(event.target as Node)) close();
  };
  for (const item of spellMenuItems(word, suggestions)) {
    const entry = Object.assign(document.createElement("div"), {
      className: item.className,
      textContent: item.label,
    });
    if (item.replace !== undefined || item.add) entry.setAttribute("role", "menuitem");
    entry.addEventListener("mousedown", (event) => {
      // Acting on the press keeps the focus in the editor.
      event.preventDefault();
      if (item.add) {
        provider.add(word);
        onAdded();
      } else if (item.replace !== undefined) {
        view.dispatch({
          changes: { ...range, insert: item.replace },
          userEvent: "input.spelling",
        });
      }
      close();
    });
    menu.append(entry);
  }
  const box = view.dom.getBoundingClientRect();
  menu.style.left = `${coords.left - box.left}px`;
  menu.style.top = `${coords.bottom - box.top + 2}px`;
  view.dom.append(menu);
  view.dom.addEventListener("keydown", onKey, true);
  window.addEventListener("pointerdown", onOutside, true);
  const stopWatching = watchChanges(view, close);
}

const watchers = new WeakMap<EditorView, Set<() => void>>();

function watchChanges(view: EditorView, onChange: () => void): () => void {
  let set = watchers.get(view);
  if (!set) watchers.set(view, (set = new Set()));
  set.add(onChange);
  return () => set.delete(onChange);
}

/** Closes open menus when the text or the selection changes. */
export const spellMenuCloser = [
  EditorView.updateListener.of((update) => {
    if (!update.docChanged && !update.selectionSet) return;
    for (const close of [...(watchers.get(update.view) ?? [])]) close();
  }),
  EditorView.theme({
    ".cm-spellMenu": {
      position: "absolute",
      zIndex: "30",
      minWidth: "160px",
      padding: "4px",
      border: "1px solid var(--line)",
      borderRadius: "var(--radius)",
      background: "var(--panel)",
      boxShadow: "var(--shadow-menu, 0 6px 24px rgb(0 0 0 / 18%))",
      fontFamily: "var(--font-ui)",
      fontSize: "var(--text-sm)",
    },
    ".cm-spellItem, .cm-spellAdd, .cm-spellEmpty": {
      padding: "4px 10px",
      borderRadius: "4px",
      cursor: "default",
    },
    ".cm-spellItem, .cm-spellAdd": { color: "var(--ink)" },
    ".cm-spellItem:hover, .cm-spellAdd:hover": { background: "var(--hover)" },
    ".cm-spellEmpty": { color: "var(--mute)" },
    ".cm-spellAdd": { marginTop: "4px", borderTop: "1px solid var(--line)" },
  }),
];
