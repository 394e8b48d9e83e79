import {
  StateEffect,
  type ChangeSet,
  type EditorState,
  type Extension,
  type Text,
} from "@codemirror/state";
import {
  Decoration,
  EditorView,
  ViewPlugin,
  type DecorationSet,
  type ViewUpdate,
} from "@codemirror/view";
import { firstIndex } from "@/latex/scan/sorted";
import {
  rescanProse,
  scanProse,
  type ProseScan,
  type ProseWord,
  type TextEdit,
} from "@/latex/spelling/prose";
import { documentText } from "../source/syntax";
import { openSpellMenu, spellMenuCloser } from "./menu";
import type { SpellProvider } from "./provider";

const PASS_DELAY_MS = 250;

/** Forgets every verdict, so that the next pass asks again. */
export const refreshSpelling = StateEffect.define<null>();

const misspelledMark = Decoration.mark({ class: "cm-misspelled" });

/** The span of a document that `changes` touch, if any. */
function editOf(changes: ChangeSet): TextEdit | null {
  let edit: TextEdit | null = null;
  changes.iterChangedRanges((fromA, toA, fromB, toB) => {
    edit = { from: edit?.from ?? Math.min(fromA, fromB), toBefore: toA, toAfter: toB };
  });
  return edit;
}

const startsFrom = (word: ProseWord, position: number) => word.from >= position;

/** The index of the first of the ordered `words` that starts at `position` or later. */
function firstFrom(words: readonly ProseWord[], position: number): number {
  return firstIndex(words, startsFrom, position);
}

/**
 * The prose words of a view's document. Scanning a long file takes longer than a frame, so an
 * edited document is scanned again only around what changed since the last scan.
 */
class ProseWords {
  #scanned: { doc: Text; scan: ProseScan } | null = null;
  /** What changed since the document that was scanned, and the document it led to. */
  #changes: { changes: ChangeSet; doc: Text } | null = null;

  changed({ changes, startState, state }: ViewUpdate): void {
    const before = this.#changes?.doc ?? this.#scanned?.doc;
    if (before !== startState.doc) {
      this.#scanned = this.#changes = null;
      return;
    }
    const since = this.#changes ? this.#changes.changes.compose(changes) : changes;
    this.#changes = { changes: since, doc: state.doc };
  }

  of(state: EditorState): readonly ProseWord[] {
    const scanned = this.#scanned;
    if (scanned?.doc === state.doc) return scanned.scan.words;
    const text = documentText(state);
    const edit = scanned && this.#changes?.doc === state.doc && editOf(this.#changes.changes);
    const scan = edit ? rescanProse(scanned.scan, text, edit) : scanProse(text);
    this.#scanned = { doc: state.doc, scan };
    this.#changes = null;
    return scan.words;
  }

  /** The words that lie wholly in the view. */
  visible(view: EditorView): ProseWord[] {
    const words = this.of(view.state);
    return view.visibleRanges.flatMap(({ from, to }) => {
      const inView: ProseWord[] = [];
      for (let index = firstFrom(words, from); words[index]?.from < to; index++) {
        if (words[index].to <= to) inView.push(words[index]);
      }
      return inView;
    });
  }
}

const theme = EditorView.theme({
  ".cm-misspelled": {
    // In longhands: this web view drops the shorthand with a style and a colour in it.
    textDecorationLine: "underline",
    textDecorationStyle: "wavy",
    textDecorationColor: "var(--err)",
    textDecorationSkipInk: "none",
    textUnderlineOffset: "3px",
  },
});

class SpellingPass {
  marks: DecorationSet = Decoration.none;
  readonly #words = new ProseWords();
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
    if (update.docChanged) {
      this.marks = this.marks.map(update.changes);
      this.#words.changed(update);
    }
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
    const asked = [...new Set(this.#words.visible(this.view).map(({ word }) => word))].filter(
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
    const marks = this.#words
      .visible(this.view)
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
        void openSpellMenu(
          view,
          mark,
          word,
          current,
          () => this.accept(word),
          () => providerOf(view.state) === current,
        );
        return true;
      },
    },
  });
  return [plugin, theme, spellMenuCloser];
}
