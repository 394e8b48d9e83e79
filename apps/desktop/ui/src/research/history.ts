import type { Card } from "@/bridge/research";
import type { LayoutChange } from "./layout";

/** The connections of a card, as an undo step exchanges them. */
export interface Links {
  connections: string[];
  connectionNotes: Record<string, string>;
}

/** One side of an undo step. */
export interface Change extends LayoutChange {
  links?: Record<string, Links>;
  fields?: Record<string, Partial<Card>>;
  /** A fetched version that the core set aside, exchanged with the card's current one. */
  swap?: { id: string; path: string; token: string };
}

export interface Step {
  label: string;
  undo: Change;
  redo: Change;
  key?: string;
  /** Milliseconds, from the history's clock. */
  at: number;
}

const LIMIT = 200;
const MERGE_WITHIN_MS = 1200;

/** Board and card changes to undo and redo. */
export class UndoHistory {
  past: Step[] = [];
  future: Step[] = [];

  /** Keeps `step` as the newest; one with the last step's key, soon after it, joins that step. */
  record(step: Step): void {
    this.future = [];
    const last = this.past.at(-1);
    if (
      last &&
      step.key !== undefined &&
      last.key === step.key &&
      step.at - last.at <= MERGE_WITHIN_MS
    ) {
      this.past[this.past.length - 1] = { ...step, undo: last.undo };
      return;
    }
    this.past.push(step);
    if (this.past.length > LIMIT) this.past.shift();
  }

  /** The step to undo, now moved to the future. */
  undo(): Step | undefined {
    const step = this.past.pop();
    if (step) this.future.push(step);
    return step;
  }

  redo(): Step | undefined {
    const step = this.future.pop();
    if (step) this.past.push(step);
    return step;
  }
}
