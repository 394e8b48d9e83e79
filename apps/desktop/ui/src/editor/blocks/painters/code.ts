/** A code listing under a head with its language, caption and line-number switch. */
import type { EditorView } from "@codemirror/view";
import { ChevronDown, ListOrdered } from "lucide";
import { classNames, element, withAttributes } from "@/kit/element";
import { iconElement } from "@/kit/icon";
import { setLineNumbers, setListingCaption, setListingLanguage } from "@/latex/block-edits/heads";
import { LISTING_LANGUAGES, listingLanguage } from "@/latex/listings/languages";
import { bodyOf, type Painter } from "../drawing";
import { editBlockOf } from "../runtime";
import { openBlockMenu } from "../widgets/block-menu";
import { numberOf } from "../widgets/caption";
import { displayOf, fieldContent, type Display } from "../widgets/display";
import { inlineField } from "../widgets/inline-field";
import { BlockWidget } from "../widgets/widget";

const PLAIN = "plain";

interface Head {
  /** The language option as written; empty for none. */
  language: string;
  caption: Display | null;
  number: string | null;
  numbers: boolean;
}

/** A press leaves the focus and the editor's selection where they are; a click still comes. */
function keepFocus(target: HTMLElement): void {
  target.addEventListener("mousedown", (event) => event.preventDefault());
}

/** The listing language that the option names: by its id, an alias or a dialect. */
function languageOf(written: string) {
  return written ? listingLanguage(written) : LISTING_LANGUAGES.find(({ id }) => id === "");
}

class CodeHead extends BlockWidget<Head> {
  override get estimatedHeight(): number {
    return 34;
  }

  protected get classes(): string {
    return "cm-block-head cm-code-head";
  }

  protected paint(root: HTMLElement, view: EditorView): void {
    root.append(this.#languageButton(view), this.#captionLine(view), this.#numbersSwitch(view));
  }

  #languageButton(view: EditorView): HTMLElement {
    const { language } = this.data;
    const label = languageOf(language)?.label ?? language;
    const button = element("button", "cm-code-language", element("span", "", label));
    button.append(iconElement(ChevronDown, 13));
    button.type = "button";
    withAttributes(button, { "aria-haspopup": "menu", "aria-label": `Language: ${label}` });
    const current = languageOf(language)?.id;
    keepFocus(button);
    button.addEventListener("click", () => {
      const entries = LISTING_LANGUAGES.map(({ id, label }) => ({
        id: id || PLAIN,
        label,
        checked: id === current,
        radio: true,
      }));
      openBlockMenu(button, "Language", entries, (chosen) =>
        editBlockOf(view, button, (text, block) =>
          setListingLanguage(text, block, chosen === PLAIN ? null : chosen),
        ),
      );
    });
    return button;
  }

  #captionLine(view: EditorView): HTMLElement {
    const { caption, number } = this.data;
    const field = inlineField(view, {
      ...fieldContent(view, caption ?? { latex: "", basis: [] }),
      placeholder: "Add a caption",
      className: "cm-block-caption",
      label: "Caption",
      commit: (typed) =>
        editBlockOf(view, field, (text, block) => setListingCaption(text, block, typed)),
    });
    const line = element("div", "cm-block-caption-line cm-code-caption");
    if (caption) {
      const title = number ? `Listing ${number}.` : "Listing.";
      line.append(element("span", "cm-block-caption-title", title), " ");
    }
    line.append(field);
    return line;
  }

  #numbersSwitch(view: EditorView): HTMLElement {
    const { numbers } = this.data;
    const toggle = element(
      "button",
      classNames("cm-code-numbers", { "cm-code-numbers-on": numbers }),
    );
    toggle.type = "button";
    toggle.append(iconElement(ListOrdered, 15));
    withAttributes(toggle, {
      "aria-pressed": `${numbers}`,
      "aria-label": "Line numbers",
      title: numbers ? "Hide line numbers" : "Show line numbers",
    });
    keepFocus(toggle);
    toggle.addEventListener("click", () =>
      editBlockOf(view, toggle, (text, block) => setLineNumbers(text, block, !numbers)),
    );
    return toggle;
  }
}

export const paintCode: Painter = (drawing, block) => {
  if (block.name !== "lstlisting") return false;
  const [language, numbers] = block.args;
  const caption = block.caption
    ? displayOf(drawing.state, block.caption.text, block.caption.from)
    : null;
  const head: Head = {
    language,
    caption,
    number: caption && numberOf(drawing, block),
    numbers: numbers === "numbers",
  };
  drawing.head(block, new CodeHead(head));
  drawing.styleLines(bodyOf(block), "cm-block-code");
  drawing.keepBlanks(bodyOf(block));
  drawing.foot(block);
  return true;
};
