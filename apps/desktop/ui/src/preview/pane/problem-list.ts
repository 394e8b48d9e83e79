import { count } from "@/kit/format";
import { withSeverity, type BuildProblem } from "@/session/build/problem";

/** Errors first, then warnings. Notes on boxes and fonts are shown in the editor only. */
export function listedProblems(problems: readonly BuildProblem[]): BuildProblem[] {
  return [...withSeverity(problems, "error"), ...withSeverity(problems, "warning")];
}

/** "2 errors", or "1 warning" when there is no error; null when there is nothing to list. */
export function problemTally(problems: readonly BuildProblem[]) {
  const severity = listedProblems(problems).at(0)?.severity;
  if (!severity) return null;
  return { severity, text: count(withSeverity(problems, severity).length, severity) };
}

export function placeOf({ file, line }: BuildProblem): string {
  if (file === null) return "Location unknown";
  return line === null ? file : `${file}:${line}`;
}
