// The properties that every reader and edit must keep, whatever the text.

import { readBlocks } from "@/latex/blocks/read-blocks";
import { computeFile } from "@/latex/document/model";
import { parsePreamble } from "@/latex/preamble/read";
import { reviewMarks } from "@/latex/review-marks";
import { applyChanges, type Change } from "@/latex/scan/changes";
import type { Range } from "@/latex/scan/ranges";
import { parseLatex } from "@/latex/syntax/parser";
import { HANG_MS } from "./fault";

/** A broken property, as opposed to a reader's own exception. */
export class Broken extends Error {
  override name = "Broken";

  /** `what` names the property; `detail` shows how this text broke it. */
  constructor(
    what: string,
    readonly detail = "",
  ) {
    super(what);
  }
}

export function expect(holds: boolean, what: string, detail?: string): asserts holds {
  if (!holds) throw new Broken(what, detail);
}

/** What was being done when an error was thrown, outermost first. */
const CONTEXT = new WeakMap<Error, string[]>();

/** A call that took too long, as opposed to one that broke. */
export class Slow extends Broken {
  override name = "Slow";
}

/** For each step under way, the time spent in the steps inside it. */
const inner: number[] = [];

/** The time since `started` that no inner step took, the innermost step being done. */
function ownTime(started: number): number {
  const took = performance.now() - started;
  const within = inner.pop()!;
  if (inner.length > 0) inner[inner.length - 1] += took;
  return took - within;
}

/**
 * Runs `body`, naming `what` in any failure, so that a report says which edit it was. A body that
 * takes longer than `HANG_MS`, the steps inside it aside, fails as a hang.
 */
export function step<T>(what: string, body: () => T): T {
  const started = performance.now();
  inner.push(0);
  let result: T;
  try {
    result = body();
  } catch (failure) {
    ownTime(started);
    if (failure instanceof Error) CONTEXT.set(failure, [what, ...(CONTEXT.get(failure) ?? [])]);
    throw failure;
  }
  const own = ownTime(started);
  if (own > HANG_MS) {
    const slow = new Slow("a call hangs", `it took ${Math.round(own)} ms`);
    CONTEXT.set(slow, [what]);
    throw slow;
  }
  return result;
}

export function contextOf(failure: Error): string[] {
  return CONTEXT.get(failure) ?? [];
}

const isPosition = (value: unknown, length: number): value is number =>
  typeof value === "number" && Number.isInteger(value) && value >= 0 && value <= length;

/**
 * Every `from`/`to` pair in `value` lies in a text of `length`, in order. A pair of -1 stands for
 * "none" in some models and is let through.
 */
export function expectRanges(value: unknown, length: number, seen = new Set<object>()): void {
  if (typeof value !== "object" || value === null || seen.has(value)) return;
  seen.add(value);
  if (value instanceof Map) return expectRanges([...value.values()], length, seen);
  if (value instanceof Set) return expectRanges([...value], length, seen);
  const record = value as Record<string, unknown>;
  if ("from" in record && "to" in record && !(record.from === -1 && record.to === -1)) {
    const { from, to } = record;
    expect(
      isPosition(from, length) && isPosition(to, length) && from <= to,
      "a range lies outside the text",
      `${String(from)}..${String(to)} in ${length}`,
    );
  }
  for (const inner of Array.isArray(value) ? value : Object.values(record)) {
    if (typeof inner === "object") expectRanges(inner, length, seen);
  }
}

/** The changes lie in the text, do not overlap, and apply; returns the changed text. */
export function applied(text: string, changes: readonly Change[]): string {
  const ordered = [...changes].sort(
    (a, b) => a.from - b.from || (a.to ?? a.from) - (b.to ?? b.from),
  );
  let end = 0;
  for (const { from, to = from, insert = "" } of ordered) {
    expect(
      isPosition(from, text.length) && isPosition(to, text.length) && from <= to,
      "a change lies outside the text",
      `${from}..${to} in ${text.length}`,
    );
    expect(from >= end, "changes overlap", `at ${from}`);
    expect(typeof insert === "string", "a change inserts no text", `at ${from}`);
    end = to;
  }
  return applyChanges(text, changes);
}

/** Every change lies inside `range`, the part of the text that the edit may touch. */
export function expectWithin(changes: readonly Change[], range: Range, edit: string): void {
  for (const { from, to = from } of changes) {
    expect(
      from >= range.from && to <= range.to,
      `${edit} changes text outside its reach`,
      `${from}..${to} outside ${range.from}..${range.to}`,
    );
  }
}

/** The readers that the editor runs again on every edited text. */
export function readAgain(text: string): void {
  step("reading the edited text", () => {
    parseLatex(text);
    readBlocks(text);
    computeFile("main.tex", text);
    parsePreamble(text);
    reviewMarks(text);
  });
}

/** The text without white space, in order: what a move may not change. */
export const ink = (text: string) => text.replace(/\s+/g, "");
