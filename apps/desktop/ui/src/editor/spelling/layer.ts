import { StateEffect, type EditorState, type Extension, type Text } from "@codemirror/state";
import {
  Decoration,
  EditorView,
  ViewPlugin,
  type DecorationSet,
  type ViewUpdate,
} from "@codemirror/view";
import { proseWords, type ProseWord } from "@/latex/spelling/prose";
import { documentText } from "../source/syntax";
import { openSpellMenu, spellMenuCloser } from "./menu";
import type { SpellProvider } from "./provider";

const PASS_DELAY_MS = 250;

/** Forgets every verdict, so that the next pass asks again. */
export const refreshSpelling = StateEffect.define<null>();

const misspelledMark = Decoration.mark({ class: "cm-misspelled" });
const proseOf = new WeakMap<Text, ProseWord[]>();

function wordsOf(state: EditorState): ProseWord[] {
  let words = proseOf.get(state.doc);
  if (!words) proseOf.set(state.doc, (words = proseWords(documentText(state))));
  return words;
}

function visibleWords(view: EditorView): ProseWord[] {
  const words = wordsOf(view.state);
  return view.visibleRanges.flatMap(({ from, to }) =>
    words.filter((word) => word.from >= from && word.to <= to),
  );
}

const theme = EditorView.theme({
  ".cm-misspelled": {
    textDecoration: "underline wavy var(--err)",
    textDecorationSkipInk: "none",
    textUnderlineOffset: "3px",
  },
});

class SpellingPass {
  marks: DecorationSet = Decoration.none;
  readonly #verdicts = new Map<string, boolean>();
  readonly #asking = new Set<string>();
  #timer: ReturnType<typeof setTimeout> | undefined;
  #destroyed = false;

  constructor(
    readonly view: EditorView,
    private readonly provider: () => SpellProvider | null,
  ) {
    this.#schedule();
  }

  update(update: ViewUpdate): void {
    const refreshed = update.transactions.some((transaction) =>
      transaction.effects.some((effect) => effect.is(refreshSpelling)),
    );
    if (refreshed) {
      this.#verdicts.clear();
      this.#asking.clear();
    }
    const changed = update.docChanged || update.viewportChanged || refreshed;
    if (changed || update.transactions.some((transaction) => transaction.effects.length > 0)) {
      this.#schedule();
    }
    if (update.docChanged) this.marks = this.marks.map(update.changes);
    if (refreshed) this.marks = Decoration.none;
  }

  isMisspelled(word: string): boolean {
    return this.#verdicts.get(word) === true;
  }

  /** The word was added: no longer marked in this view. */
  accept(word: string): void {
    this.#verdicts.set(word, false);
    this.#draw();
  }

  destroy(): void {
    this.#destroyed = true;
    clearTimeout(this.#timer);
  }

  #schedule(): void {
    clearTimeout(this.#timer);
    this.#timer = setTimeout(() => void this.#pass(), PASS_DELAY_MS);
  }

  async #pass(): Promise<void> {
    const provider = this.provider();
    if (!provider) {
      if (this.marks.size > 0) this.#redraw(Decoration.none);
      return;
    }
    const asked = [...new Set(visibleWords(this.view).map(({ word }) => word))].filter(
      (word) => !this.#verdicts.has(word) && !this.#asking.has(word),
    );
    for (const word of asked) this.#asking.add(word);
    if (asked.length > 0) {
      const misspelled = await provider.check(asked);
      for (const word of asked) {
        if (!this.#asking.delete(word)) continue;
        this.#verdicts.set(word, misspelled.has(word));
      }
    }
    this.#draw();
  }

  #draw(): void {
    if (!this.provider()) return this.#redraw(Decoration.none);
    const marks = visibleWords(this.view)
      .filter(({ word }) => this.#verdicts.get(word) === true)
      .map(({ from, to }) => misspelledMark.range(from, to));
    this.#redraw(Decoration.set(marks));
  }

  #redraw(marks: DecorationSet): void {
    if (this.#destroyed) return;
    this.marks = marks;
    // An empty transaction has the plugin's decorations read again.
    this.view.dispatch({});
  }
}

/** Leaves out the word that the cursor is in while the user types it. */
function shownMarks(pass: SpellingPass, view: EditorView): DecorationSet {
  if (!view.hasFocus) return pass.marks;
  const { head } = view.state.selection.main;
  return pass.marks.update({ filter: (from, to) => head < from || head > to });
}

function markAt(pass: SpellingPass, position: number): { from: number; to: number } | null {
  let found: { from: number; to: number } | null = null;
  pass.marks.between(position, position, (from, to) => {
    found = { from, to };
    return false;
  });
  return found;
}

/** Marks misspelled words of the prose, and offers corrections on a right click. */
export function spelling(providerOf: (state: EditorState) => SpellProvider | null): Extension {
  const plugin = ViewPlugin.define((view) => new SpellingPass(view, () => providerOf(view.state)), {
    decorations: (pass) => shownMarks(pass, pass.view),
    eventHandlers: {
      contextmenu(event, view) {
        const current = providerOf(view.state);
        const position = view.posAtCoords({ x: event.clientX, y: event.clientY });
        const mark = current && position !== null ? markAt(this, position) : null;
        if (!current || !mark) return false;
        event.preventDefault();
        const word = view.state.sliceDoc(mark.from, mark.to);
        void openSpellMenu(view, mark, word, current, () => this.accept(word));
        return true;
      },
    },
  });
  return [plugin, theme, spellMenuCloser];
}
