import { StateField, type EditorState, type Extension, type Range } from "@codemirror/state";
import { Decoration, EditorView, WidgetType, type DecorationSet } from "@codemirror/view";
import { reviewMarks, type ReviewMark } from "@/latex/review-marks";
import { documentText } from "./source/syntax";

const LONGEST_COMMENT = 48;
const SHOWN_OF_LONG_COMMENT = 46;

class CommentWidget extends WidgetType {
  constructor(
    private readonly text: string,
    /** From the start of the mark to the start of its text. */
    private readonly headLength: number,
  ) {
    super();
  }

  override eq(other: CommentWidget): boolean {
    return other.text === this.text && other.headLength === this.headLength;
  }

  toDOM(view: EditorView): HTMLElement {
    const { text } = this;
    const element = Object.assign(document.createElement("span"), {
      className: "cm-review-comment",
      textContent:
        text.length > LONGEST_COMMENT ? `${text.slice(0, SHOWN_OF_LONG_COMMENT)}...` : text,
      title: text,
    });
    element.addEventListener("mousedown", (event) => {
      event.preventDefault();
      view.dispatch({ selection: { anchor: view.posAtDOM(element) + this.headLength } });
      view.focus();
    });
    return element;
  }
}

const hidden = Decoration.replace({});

function decorationsOf(mark: ReviewMark, state: EditorState): Range<Decoration>[] {
  const { kind, from, to, bodies } = mark;
  if (state.selection.ranges.some((range) => range.from <= to && range.to >= from)) {
    return [
      Decoration.mark({ class: `cm-review-source cm-review-${kind}-source` }).range(from, to),
    ];
  }
  if (kind === "comment") {
    return [
      Decoration.replace({
        widget: new CommentWidget(mark.comment ?? "", bodies[0].from - from),
      }).range(from, to),
    ];
  }
  const looks = kind === "replaced" ? ["added", "deleted"] : [kind];
  const decorations = bodies.flatMap((body, index) => [
    hidden.range(index === 0 ? from : bodies[index - 1].to, body.from),
    ...(body.from < body.to
      ? [Decoration.mark({ class: `cm-review-${looks[index]}` }).range(body.from, body.to)]
      : []),
  ]);
  return [...decorations, hidden.range(to - 1, to)];
}

interface Review {
  marks: ReviewMark[];
  decorations: DecorationSet;
}

function decorate(marks: ReviewMark[], state: EditorState): Review {
  return {
    marks,
    decorations: Decoration.set(
      marks.flatMap((mark) => decorationsOf(mark, state)),
      true,
    ),
  };
}

/** Shows track-changes commands as marked text, and as their source while the selection touches them. */
export const reviewDecoration: Extension = StateField.define<Review>({
  create: (state) => decorate(reviewMarks(documentText(state)), state),
  update(value, transaction) {
    const { docChanged, selection } = transaction;
    if (!docChanged && !selection) return value;
    const { state } = transaction;
    return decorate(docChanged ? reviewMarks(documentText(state)) : value.marks, state);
  },
  provide: (field) => EditorView.decorations.from(field, (value) => value.decorations),
});
