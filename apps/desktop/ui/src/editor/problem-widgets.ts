/**
 * A build's problem on text that a rich mode draws as a widget. The editor's marks are not drawn
 * inside a replaced range, so the widget itself carries the problem: a class that underlines it as
 * the marks do. The hover cards tell the problem's message.
 */
import { diagnosticCount, forEachDiagnostic, type Diagnostic } from "@codemirror/lint";
import type { EditorState, Extension } from "@codemirror/state";
import { EditorView, ViewPlugin, type DecorationSet } from "@codemirror/view";
import type { Range } from "@/latex/scan/ranges";

type Severity = Diagnostic["severity"];

export interface MarkedProblem extends Range {
  severity: Severity;
  message: string;
}

/** What a widget shows of the problems under it: its severity draws, its card tells the messages. */
export interface WidgetProblem {
  severity: Severity;
  messages: string[];
}

const GRAVITY: readonly Severity[] = ["hint", "info", "warning", "error"];

function under(problem: Range, widget: Range): boolean {
  if (problem.from === problem.to) return problem.from > widget.from && problem.from < widget.to;
  return problem.from < widget.to && problem.to > widget.from;
}

/**
 * For each widget, in the same order, the problems whose text it covers, or null for none. The
 * widget takes the gravest severity among them and their messages in their order.
 */
export function problemsOnWidgets(
  problems: readonly MarkedProblem[],
  widgets: readonly Range[],
): (WidgetProblem | null)[] {
  return widgets.map((widget) => {
    const covered = problems.filter((problem) => under(problem, widget));
    if (covered.length === 0) return null;
    const severity = covered.reduce<Severity>(
      (gravest, { severity }) =>
        GRAVITY.indexOf(severity) > GRAVITY.indexOf(gravest) ? severity : gravest,
      "hint",
    );
    return { severity, messages: covered.map(({ message }) => message) };
  });
}

function markedProblems(state: EditorState): MarkedProblem[] {
  const problems: MarkedProblem[] = [];
  forEachDiagnostic(state, ({ severity, message }, from, to) =>
    problems.push({ from, to, severity, message }),
  );
  return problems;
}

/** The replaced ranges with a widget that touch one of `problems`, each once. */
function widgetsNear(view: EditorView, problems: readonly MarkedProblem[]): Range[] {
  const found = new Map<string, Range>();
  for (const source of view.state.facet(EditorView.decorations)) {
    const set: DecorationSet = typeof source === "function" ? source(view) : source;
    for (const problem of problems) {
      set.between(problem.from, problem.to, (from, to, { spec }) => {
        if (to > from && spec.widget) found.set(`${from}:${to}`, { from, to });
      });
    }
  }
  return [...found.values()];
}

/**
 * The messages of the problems within `range` where a widget draws it, or null for none. A problem
 * over the whole of it is left out: the editor's own tooltip tells that one at the widget.
 */
export function drawnProblems(view: EditorView, range: Range): string[] | null {
  const within = (problem: Range) =>
    under(problem, range) && (problem.from > range.from || problem.to < range.to);
  const problems = markedProblems(view.state).filter(within);
  const drawn = widgetsNear(view, problems).some(
    ({ from, to }) => from === range.from && to === range.to,
  );
  return drawn ? (problemsOnWidgets(problems, [range])[0]?.messages ?? null) : null;
}

const WIDGET = '[contenteditable="false"]';

/**
 * The elements of the view's own widgets by the position where each starts. Where a widget put
 * before a position and a replaced range both start there, the replaced range's comes last.
 */
function widgetElements(view: EditorView): Map<number, HTMLElement> {
  const byStart = new Map<number, HTMLElement>();
  for (const element of view.contentDOM.querySelectorAll<HTMLElement>(WIDGET)) {
    const holder = element.parentElement?.closest(WIDGET);
    if (holder && view.contentDOM.contains(holder)) continue;
    byStart.set(view.posAtDOM(element), element);
  }
  return byStart;
}

const PROBLEM_CLASSES = GRAVITY.map((severity) => `cm-widget-problem-${severity}`);

class ProblemWidgets {
  /** The elements that show a problem, with its severity. */
  readonly #marked = new Map<HTMLElement, Severity>();

  constructor(private readonly view: EditorView) {
    this.update();
  }

  update(): void {
    // Without a problem, nor a widget left to clear, a move of the cursor costs no measuring.
    if (this.#marked.size > 0 || diagnosticCount(this.view.state) > 0) this.#schedule();
  }

  destroy(): void {
    this.#apply(new Map());
  }

  #schedule(): void {
    this.view.requestMeasure({
      key: this,
      read: (view) => this.#wanted(view),
      write: (wanted) => this.#apply(wanted),
    });
  }

  #wanted(view: EditorView): Map<HTMLElement, WidgetProblem> {
    const wanted = new Map<HTMLElement, WidgetProblem>();
    const problems = markedProblems(view.state);
    if (problems.length === 0) return wanted;
    const widgets = widgetsNear(view, problems);
    if (widgets.length === 0) return wanted;
    const elements = widgetElements(view);
    problemsOnWidgets(problems, widgets).forEach((problem, at) => {
      const element = elements.get(widgets[at]!.from);
      if (problem && element) wanted.set(element, problem);
    });
    return wanted;
  }

  #apply(wanted: Map<HTMLElement, WidgetProblem>): void {
    for (const element of [...this.#marked.keys()]) {
      if (!wanted.has(element)) this.#unmark(element);
    }
    for (const [element, problem] of wanted) {
      if (this.#marked.get(element) !== problem.severity) this.#mark(element, problem);
    }
  }

  #mark(element: HTMLElement, { severity }: WidgetProblem): void {
    element.classList.remove(...PROBLEM_CLASSES);
    element.classList.add("cm-widget-problem", `cm-widget-problem-${severity}`);
    this.#marked.set(element, severity);
  }

  #unmark(element: HTMLElement): void {
    this.#marked.delete(element);
    element.classList.remove("cm-widget-problem", ...PROBLEM_CLASSES);
  }
}

// In longhands: this web view drops the text-decoration shorthand that holds a style. The
// descendants take it too, since a decoration does not reach into a formula's inline boxes.
const wavy = (colour: string) => ({
  textDecorationLine: "underline",
  textDecorationStyle: "wavy",
  textDecorationColor: colour,
  textUnderlineOffset: "5px",
});

const looks = EditorView.theme({
  ".cm-widget-problem-error, .cm-widget-problem-error *": wavy("var(--err)"),
  ".cm-widget-problem-warning, .cm-widget-problem-warning *": wavy("var(--accent)"),
  ".cm-widget-problem-info, .cm-widget-problem-info *, .cm-widget-problem-hint, .cm-widget-problem-hint *":
    wavy("var(--line)"),
});

/** Shows the build's problems on the widgets that draw their text. */
export function problemWidgets(): Extension {
  return [ViewPlugin.fromClass(ProblemWidgets), looks];
}
