import type { EditorState } from "@codemirror/state";
import type { EditorView } from "@codemirror/view";
import { ChevronRight, FileText } from "lucide";
import { classNames, element } from "@/kit/element";
import { withSeparators } from "@/kit/format";
import { iconElement } from "@/kit/icon";
import type { Block } from "@/latex/blocks/block";
import { resolveInclude } from "@/latex/outline/include-target";
import { includeSummary, type IncludeSummary } from "@/latex/outline/include-summary";
import { nameOf } from "@/latex/scan/paths";
import type { Session } from "@/session/session.svelte";
import { editorHost, fileSetup } from "../../context";
import { includeKey } from "../../includes/included-files";
import type { Drawing, Painter } from "../drawing";
import { cardText } from "../widgets/card";
import { SelectableWidget } from "../widgets/widget";
import { isSwitchedOff } from "./conditional";
import { IncludeInPlace } from "./include-in-place";

/** What an include names, and whether the user wants to see that file in place. */
export function includeOf(state: EditorState, { args: [target] }: Block) {
  const includes = state.facet(editorHost)?.includes;
  const key = includeKey(state.facet(fileSetup).path, target);
  const path = includes?.resolve(target) ?? null;
  return { target, key, path, inPlace: includes?.inPlace(key) ?? false };
}

/** Shows the included file on its own. One that doesn't exist gives a notice. */
export function openInclude(state: EditorState, target: string): void {
  const path = resolveInclude(target, state.facet(fileSetup).root) ?? target;
  void state.facet(editorHost)?.open(path);
}

const counted = (n: number, word: string) => `${withSeparators(n)} ${word}${n === 1 ? "" : "s"}`;

/** The summaries of the included files, by path, kept for as long as their project is open. */
const summaries = new WeakMap<Session, Map<string, IncludeSummary>>();

function summaryText(path: string, { title, sections, words }: IncludeSummary): HTMLElement {
  const counts = [...(sections > 0 ? [counted(sections, "section")] : []), counted(words, "word")];
  return cardText(title ?? nameOf(path), [path, ...counts].join(" · "));
}

/** Shows the file's summary: the one known at once, then the one of its current text. */
function summarize(session: Session, path: string, shown: HTMLElement): void {
  let known = summaries.get(session);
  if (!known) summaries.set(session, (known = new Map()));
  const cached = known.get(path);
  if (cached) shown = replaced(shown, summaryText(path, cached));
  session.buffers.read(path).then(
    (contents) => {
      const summary = includeSummary(contents);
      known.set(path, summary);
      if (JSON.stringify(summary) !== JSON.stringify(cached)) {
        shown = replaced(shown, summaryText(path, summary));
      }
    },
    // The card names the file all the same.
    () => {},
  );
}

function replaced(shown: HTMLElement, by: HTMLElement): HTMLElement {
  shown.replaceWith(by);
  return by;
}

interface Card {
  target: string;
  /** Null when the project has no such file. */
  path: string | null;
  selected: boolean;
}

class IncludeCard extends SelectableWidget<Card> {
  override get estimatedHeight(): number {
    return 62;
  }

  override toDOM(view: EditorView): HTMLElement {
    const root = super.toDOM(view);
    root.setAttribute("role", "link");
    // On the root, because the press that selects the card paints its children anew.
    root.addEventListener("mouseup", ({ button }) => {
      const pressedHere = button === 0 && root.classList.contains("cm-block-selected");
      if (pressedHere) openInclude(view.state, root.dataset.target ?? "");
    });
    return root;
  }

  protected get classes(): string {
    const { selected, path } = this.data;
    return classNames("cm-include-card", {
      "cm-block-selected": selected,
      "cm-include-missing": path === null,
    });
  }

  protected paint(root: HTMLElement, view: EditorView): void {
    const { target, path } = this.data;
    const text = cardText(path ? nameOf(path) : target, path ?? "This file doesn't exist yet");
    const icon = element("span", "cm-include-icon", iconElement(FileText, 17));
    root.dataset.target = target;
    root.append(element("div", "cm-include-face", icon, text, iconElement(ChevronRight)));
    const session = view.state.facet(editorHost)?.session;
    if (path !== null && session) summarize(session, path, text);
  }
}

function standsInPlace({ state, blocks }: Drawing, block: Block): boolean {
  return includeOf(state, block).inPlace && !isSwitchedOff(state, blocks, block);
}

export const paintInclude: Painter = (drawing, block) => {
  if (block.scaffold !== "include") return false;
  const { state, blocks, index } = drawing;
  const host = state.facet(editorHost);
  const { target, path } = includeOf(state, block);
  const showsSameFile = (other: Block) =>
    other.scaffold === "include" &&
    host?.includes.resolve(other.args[0]) === path &&
    standsInPlace(drawing, other);
  if (host && path !== null && blocks.findIndex(showsSameFile) === index) {
    const height = host.includes.heights.get(state.facet(fileSetup).mode, path);
    drawing.replace(block, new IncludeInPlace(host, path, target, height), "nest");
  } else {
    const card = new IncludeCard({ target, path, selected: drawing.covers(block) });
    drawing.replace(block, card, "select");
  }
  return true;
};
