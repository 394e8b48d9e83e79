export type Severity = "error" | "warning" | "info";

export interface Hint {
  text: string;
  /** A mend on the problem's line: the text `from` becomes `to`. */
  replace?: { from: string; to: string };
}

/** Something that TeX's log reports. */
export interface LoggedProblem {
  severity: Severity;
  /** Project-relative; null when unknown or outside the project. */
  file: string | null;
  /** Counted from 1. */
  line: number | null;
  message: string;
  /** The undefined control sequence, with its backslash. */
  command?: string;
}

export interface BuildProblem extends LoggedProblem {
  hint: Hint | null;
}

export function withSeverity<Problem extends LoggedProblem>(
  problems: readonly Problem[],
  severity: Severity,
): Problem[] {
  return problems.filter((problem) => problem.severity === severity);
}

const MISSING_PACKAGE_FILE = /File ['‘`]([\w.-]+\.(?:sty|cls))['’] not found/;

/** The style and class files that a build couldn't find: each once, sorted. */
export function missingPackageFiles(problems: readonly LoggedProblem[]): string[] {
  const names = withSeverity(problems, "error").flatMap(
    ({ message }) => MISSING_PACKAGE_FILE.exec(message)?.[1] ?? [],
  );
  return [...new Set(names)].sort();
}
