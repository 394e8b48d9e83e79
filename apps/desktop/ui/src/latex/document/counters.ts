/** The sectioning counters, each of which resets the next. */
const SECTIONS = ["chapter", "section", "subsection", "subsubsection", "paragraph", "subparagraph"];

/** LaTeX's counters, with the defaults of the standard classes. */
export class Counters {
  book = false;
  private readonly values = new Map<string, number>();
  private readonly formats = new Map<string, string>([["part", "\\Roman{part}"]]);
  /** The counters that are reset with each counter. */
  private readonly resets = new Map<string, Set<string>>();
  /** The counters printed alone while the chapter counter is 0. */
  private readonly beforeChapter = new Set<string>();

  constructor() {
    for (const counter of ["part", ...SECTIONS, "figure", "table", "lstlisting", "equation"])
      this.set(counter, 0);
    this.set("tocdepth", 3);
    this.set("secnumdepth", 3);
    SECTIONS.slice(1).forEach((counter, index) =>
      this.within(counter, SECTIONS[index], counter !== "section"),
    );
  }

  /** Switches to the defaults of a class with chapters. */
  becomeBook(): void {
    this.book = true;
    this.set("tocdepth", 2);
    this.set("secnumdepth", 2);
    for (const counter of ["section", "figure", "table", "lstlisting", "equation"])
      this.within(counter, "chapter", true);
    // These carry the chapter's number only once a chapter has begun: "1" before it, then "2.1".
    for (const counter of ["figure", "table", "lstlisting", "equation"])
      this.beforeChapter.add(counter);
  }

  /** The depth of a sectioning command; null for any other name. */
  levelOf(command: string): number | null {
    if (command === "part") return this.book ? -1 : 0;
    return SECTIONS.includes(command) ? SECTIONS.indexOf(command) : null;
  }

  /** The highest sectioning command below a part. */
  get topSection(): string {
    return this.book ? "chapter" : "section";
  }

  get(counter: string): number {
    return this.values.get(counter) ?? 0;
  }

  set(counter: string, value: number): void {
    this.values.set(counter, value);
  }

  step(counter: string): void {
    this.restart(counter, this.get(counter) + 1);
  }

  /** Sets a counter, and all that depend on it to 0. */
  restart(counter: string, value: number): void {
    const reached = new Set([counter]);
    for (const name of reached) {
      this.set(name, name === counter ? value : 0);
      for (const child of this.resets.get(name) ?? []) reached.add(child);
    }
  }

  /** As `\counterwithin`; `reformat` also puts the parent's number before the counter's. */
  within(counter: string, parent: string, reformat: boolean): void {
    this.resets.set(parent, (this.resets.get(parent) ?? new Set<string>()).add(counter));
    if (reformat) this.setFormat(counter, `\\the${parent}.\\arabic{${counter}}`);
  }

  without(counter: string, parent: string, reformat: boolean): void {
    this.resets.get(parent)?.delete(counter);
    if (reformat) this.formats.delete(counter);
  }

  setFormat(counter: string, format: string): void {
    this.formats.set(counter, format);
    this.beforeChapter.delete(counter);
  }

  /** The body of the counter's `\the…` command; null for an unknown counter. */
  format(counter: string): string | null {
    if (this.beforeChapter.has(counter) && this.get("chapter") === 0) return `\\arabic{${counter}}`;
    return this.formats.get(counter) ?? (this.values.has(counter) ? `\\arabic{${counter}}` : null);
  }
}
