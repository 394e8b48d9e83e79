import { forEachDiagnostic, type Action, type Diagnostic } from "@codemirror/lint";
import type { EditorState, Line } from "@codemirror/state";
import type { Range } from "@/latex/scan/ranges";

/** What the editor needs to know of a problem that a build found. */
export interface LineProblem {
  line: number;
  severity: Diagnostic["severity"];
  message: string;
  hint?: string | null;
  /** A correction: the text that is wrong and the one to put in its place. */
  replace?: { from: string; to: string } | null;
  /** The text on the line that the problem is about. */
  focus?: string | null;
}

function rangeOn(line: Line, subject: string | null | undefined): Range {
  const index = subject ? line.text.indexOf(subject) : -1;
  if (subject && index >= 0)
    return { from: line.from + index, to: line.from + index + subject.length };
  return { from: line.to - line.text.trimStart().length, to: line.to };
}

function replaceAction({ from: wrong, to: insert }: { from: string; to: string }): Action {
  return {
    name: `Replace with ${insert}`,
    apply(view, from, to) {
      if (view.state.readOnly || view.state.sliceDoc(from, to) !== wrong) return;
      view.dispatch({ changes: { from, to, insert }, userEvent: "input.replace" });
    },
  };
}

export function diagnosticsFor(
  { doc }: EditorState,
  problems: readonly LineProblem[],
): Diagnostic[] {
  return problems.map(({ line, severity, message, hint, replace, focus }) => ({
    ...rangeOn(doc.line(Math.min(Math.max(line, 1), doc.lines)), replace?.from ?? focus),
    severity,
    message: hint ? `${message} ${hint}` : message,
    actions: replace ? [replaceAction(replace)] : [],
  }));
}

/** What the writer sees of a diagnostic: where it is, how grave, what it says and offers. */
function seen({ from, to, severity, message, actions = [] }: Diagnostic): string {
  return JSON.stringify([from, to, severity, message, actions.map(({ name }) => name)]);
}

/**
 * Whether `state` already marks `diagnostics`, in any order. A build that finds again what the
 * last one found then leaves the editor as it is, rather than drawing every mark anew.
 */
export function marksAlready(state: EditorState, diagnostics: readonly Diagnostic[]): boolean {
  const marked: string[] = [];
  forEachDiagnostic(state, (diagnostic, from, to) =>
    marked.push(seen({ ...diagnostic, from, to })),
  );
  if (marked.length !== diagnostics.length) return false;
  const wanted = diagnostics.map(seen).sort();
  return marked.sort().every((one, index) => one === wanted[index]);
}
