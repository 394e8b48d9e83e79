import { projectPathOf, type BuildPlaces } from "./printed-paths";

const FILE_NAME = /\.[A-Za-z0-9]+$/;
const NAME_WITHOUT_EXTENSION = /^[\w./-]+$/;
/** Every place where a file name can end. */
const AFTER_EXTENSION = /\.[A-Za-z0-9]+(?=[\s()"]|$)/g;
const LONGEST_PATH = 1024;

/** Follows which file TeX is reading, from the parentheses that it writes into its log. */
export class OpenFiles {
  /** Printed names; null stands for a parenthesis that opened no file. */
  readonly #stack: (string | null)[] = [];
  readonly #places: BuildPlaces;
  readonly #projectFiles: ReadonlySet<string>;

  constructor(places: BuildPlaces, projectFiles: ReadonlySet<string>) {
    this.#places = places;
    this.#projectFiles = projectFiles;
  }

  /** The innermost open file as a project path; null when it isn't the project's. */
  get current(): string | null {
    const printed = this.#stack.findLast((name) => name !== null);
    return printed ? projectPathOf(printed, this.#places) : null;
  }

  scan(line: string): void {
    const parenthesis = /[()]/g;
    for (let found; (found = parenthesis.exec(line));) {
      if (found[0] === ")") {
        this.#stack.pop();
        continue;
      }
      const rest = line.slice(parenthesis.lastIndex, parenthesis.lastIndex + LONGEST_PATH);
      const projectFile = this.#leadingProjectFile(rest.replace(/^"/, ""));
      this.#stack.push(projectFile ?? this.#leadingName(rest));
      parenthesis.lastIndex += projectFile?.length ?? 0;
    }
  }

  /** TeX doesn't escape blanks or parentheses in a path, so only the file list tells its end. */
  #leadingProjectFile(text: string): string | undefined {
    return [...text.matchAll(AFTER_EXTENSION)]
      .map((extension) => text.slice(0, extension.index + extension[0].length))
      .find((name) => this.#isProjectFile(name));
  }

  #leadingName(text: string): string | null {
    const [token] = text.split(/[\s()]/, 1);
    if (FILE_NAME.test(token) || this.#places.aliases.some(({ path }) => path === token)) {
      return token;
    }
    const completed = `${token}.tex`;
    return NAME_WITHOUT_EXTENSION.test(token) && this.#isProjectFile(completed) ? completed : null;
  }

  #isProjectFile(printed: string): boolean {
    const path = projectPathOf(printed, this.#places);
    return path !== null && this.#projectFiles.has(path);
  }
}
