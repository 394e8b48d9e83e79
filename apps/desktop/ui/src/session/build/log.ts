import { collapseSpace } from "@/latex/scan/characters";
import { OpenFiles } from "./open-files";
import { projectPathOf, type BuildPlaces } from "./printed-paths";
import type { LoggedProblem } from "./problem";

const FILE_LINE_ERROR = /^((?:[A-Za-z]:)?[^:]+):(\d+): (.*)$/;
const SOURCE_FILE = /\.(?:tex|ltx|sty|cls|bbl|aux|toc|lof|lot|clo|def|cfg|fd|bib)$/;
const PLAIN_ERROR = /^! (.*)$/;
const AFTERMATH = /^(?:Emergency stop| ==> Fatal error)/;
const ERROR_CONTEXT = /^l\.(\d+) ?(.*)$/;
const ERROR_CONTEXT_REACH = 12;
const LAST_COMMAND = /(\\(?:[A-Za-z@]+\*?|.))\s*$/;
const WARNING = /^(LaTeX|LaTeX Font|(?:Package|Class) (\S+)) Warning: (.*)$/;
const RERUN_NOTE =
  /^(?:There were undefined (?:references|citations)|Label\(s\) may have changed|Rerun to get)/;
const INPUT_LINE = / on input line (\d+)\.?$/;
const BOX_WARNING =
  /^(Overfull|Underfull) \\([hv]box) \(([^)]*)\)(?: (?:in (?:paragraph|alignment) at lines|detected at line) (\d+))?/;

/** The errors, warnings and box notes of a TeX log, in its order and each once. */
export function parseLog(
  log: string,
  places: BuildPlaces,
  projectFiles: ReadonlySet<string>,
): LoggedProblem[] {
  return new LogReader(log, places, projectFiles).read();
}

class LogReader {
  readonly #lines: string[];
  readonly #places: BuildPlaces;
  readonly #files: OpenFiles;
  readonly #problems = new Map<string, LoggedProblem>();
  #next = 0;
  #sawError = false;

  constructor(log: string, places: BuildPlaces, projectFiles: ReadonlySet<string>) {
    this.#lines = log.split(/\r?\n/);
    this.#places = places;
    this.#files = new OpenFiles(places, projectFiles);
  }

  read(): LoggedProblem[] {
    while (this.#next < this.#lines.length) {
      const line = this.#lines[this.#next++];
      const understood =
        this.#fileLineError(line) ||
        this.#plainError(line) ||
        this.#warning(line) ||
        this.#boxWarning(line) ||
        this.#quotedSource(line);
      if (!understood) this.#files.scan(line);
    }
    return [...this.#problems.values()];
  }

  #fileLineError(line: string): boolean {
    const [, path, number, message] = FILE_LINE_ERROR.exec(line) ?? [];
    if (path === undefined) return false;
    const isAlias = this.#places.aliases.some((alias) => alias.path === path);
    if (!isAlias && !SOURCE_FILE.test(path)) return false;
    if (message.trimStart().startsWith("==>")) return true;

    const command = message.startsWith("Undefined control sequence")
      ? LAST_COMMAND.exec(this.#errorContext()?.text ?? "")?.[1]
      : undefined;
    const file = projectPathOf(path, this.#places);
    this.#add({ severity: "error", file, line: +number, message, ...(command && { command }) });
    return true;
  }

  #plainError(line: string): boolean {
    const [, message] = PLAIN_ERROR.exec(line) ?? [];
    if (message === undefined) return false;
    if (this.#sawError && AFTERMATH.test(message)) return true;
    const number = this.#errorContext()?.line ?? null;
    this.#add({ severity: "error", file: this.#files.current, line: number, message });
    return true;
  }

  #warning(line: string): boolean {
    const [, kind, owner, start] = WARNING.exec(line) ?? [];
    if (kind === undefined) return false;
    const prefix = owner ? `(${owner})` : "";
    const more = this.#takeWhile((next) => next.trim() !== "" && next.startsWith(prefix));
    const text = tidy([start, ...more.map((next) => next.slice(prefix.length))].join(" "));
    if (!RERUN_NOTE.test(text)) {
      this.#add({
        severity: kind === "LaTeX Font" ? "info" : "warning",
        file: this.#files.current,
        line: numberOrNull(INPUT_LINE.exec(text)?.[1]),
        message: text.replace(INPUT_LINE, "."),
      });
    }
    for (const used of [line, ...more]) this.#files.scan(used);
    return true;
  }

  #boxWarning(line: string): boolean {
    const [, fault, box, detail, number] = BOX_WARNING.exec(line) ?? [];
    if (fault === undefined) return false;
    const message = `${fault} ${box} (${detail})`;
    this.#add({ severity: "info", file: this.#files.current, line: numberOrNull(number), message });
    // The box's own text follows, and its parentheses say nothing about files.
    this.#takeWhile((next) => next.trim() !== "" && !BOX_WARNING.test(next));
    return true;
  }

  /** After an error TeX quotes the source line in two halves; its parentheses are the author's. */
  #quotedSource(line: string): boolean {
    if (!ERROR_CONTEXT.test(line)) return false;
    if (this.#lines[this.#next]?.startsWith(" ")) this.#next++;
    return true;
  }

  #errorContext(): { line: number; text: string } | undefined {
    for (const line of this.#lines.slice(this.#next, this.#next + ERROR_CONTEXT_REACH)) {
      const context = ERROR_CONTEXT.exec(line);
      if (context) return { line: +context[1], text: context[2] };
    }
  }

  #takeWhile(belongs: (line: string) => boolean): string[] {
    const from = this.#next;
    while (this.#next < this.#lines.length && belongs(this.#lines[this.#next])) this.#next++;
    return this.#lines.slice(from, this.#next);
  }

  #add(found: LoggedProblem): void {
    const problem = { ...found, message: tidy(found.message) };
    const key = JSON.stringify([problem.severity, problem.file, problem.line, problem.message]);
    if (!this.#problems.has(key)) this.#problems.set(key, problem);
    this.#sawError ||= problem.severity === "error";
  }
}

function tidy(message: string): string {
  return collapseSpace(message.replace(/`([^`']*)'/g, "‘$1’"));
}

function numberOrNull(digits: string | undefined): number | null {
  return digits === undefined ? null : +digits;
}
