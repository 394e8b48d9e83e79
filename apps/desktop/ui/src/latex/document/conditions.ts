import type { Switch } from "./types";

interface Condition {
  /** Whether all enclosing conditions hold. */
  outer: boolean;
  /** The branch that is taken: 0 for the first, and for a true `\if`. */
  taken: number;
  branch: number;
  /** Whether the text that is being read counts, as far as this condition goes. */
  holds: boolean;
  subject: Switch | null;
}

/** The conditions that are open at the place being read. */
export class Conditions {
  private readonly open: Condition[] = [];
  /** The condition that switched the text off; those inside it decide nothing. */
  private deciding: Condition | null = null;

  get active(): boolean {
    return this.deciding === null;
  }

  /** The macro that switches the current text off, if one does. */
  get subject(): Switch | null {
    return this.deciding?.subject ?? null;
  }

  get depth(): number {
    return this.open.length;
  }

  openIf(truth: boolean, subject: Switch | null = null): void {
    this.openCase(truth ? 0 : -1, subject);
  }

  openCase(taken: number, subject: Switch | null): void {
    this.open.push({ outer: this.active, taken, branch: 0, holds: taken === 0, subject });
    this.update();
  }

  or(): void {
    const condition = this.open.at(-1);
    if (condition) condition.holds = ++condition.branch === condition.taken;
    this.update();
  }

  else(): void {
    const condition = this.open.at(-1);
    if (condition) condition.holds = condition.taken < 0 || condition.taken > condition.branch;
    this.update();
  }

  /** Closes the innermost conditions until `depth` remain. */
  closeTo(depth: number): void {
    while (this.open.length > Math.max(0, depth)) {
      if (this.open.pop() === this.deciding) this.deciding = null;
    }
  }

  private update(): void {
    const condition = this.open.at(-1);
    if (condition?.outer) this.deciding = condition.holds ? null : condition;
  }
}
