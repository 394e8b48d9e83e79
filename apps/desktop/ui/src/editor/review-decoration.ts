import {
  StateField,
  type EditorState,
  type Extension,
  type Range,
  type Transaction,
} from "@codemirror/state";
import { Decoration, EditorView, WidgetType, type DecorationSet } from "@codemirror/view";
import { mayHoldReviewMarks, reviewMarks, type ReviewMark } from "@/latex/review-marks";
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
  /** False while the document names no track-changes command at all. */
  commands: boolean;
}

function decorate(marks: ReviewMark[], state: EditorState, commands: boolean): Review {
  return {
    marks,
    commands,
    decorations: Decoration.set(
      marks.flatMap((mark) => decorationsOf(mark, state)),
      true,
    ),
  };
}

function read(state: EditorState): Review {
  const text = documentText(state);
  return decorate(reviewMarks(text), state, mayHoldReviewMarks(text));
}

/**
 * Whether an edit of a document that named no command may have written one. A command name holds
 * no line break, so a new one stands on a line that the edit touched.
 */
function namesCommand({ changes, state }: Transaction): boolean {
  let found = false;
  changes.iterChangedRanges((_fromA, _toA, fromB, toB) => {
    if (found) return;
    const from = state.doc.lineAt(fromB).from;
    found = mayHoldReviewMarks(state.sliceDoc(from, state.doc.lineAt(toB).to));
  });
  return found;
}

/** Shows track-changes commands as marked text, and as their source while the selection touches them. */
export const reviewDecoration: Extension = StateField.define<Review>({
  create: read,
  update(value, transaction) {
    const { docChanged, selection, state } = transaction;
    if (!docChanged && !selection) return value;
    if (!docChanged) return value.marks.length > 0 ? decorate(value.marks, state, true) : value;
    // Most documents name no command, and a keystroke there should not read the whole file.
    return value.commands || namesCommand(transaction) ? read(state) : value;
  },
  provide: (field) => EditorView.decorations.from(field, (value) => value.decorations),
});
