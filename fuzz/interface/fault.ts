// What the fuzzer reports of a failed call.

/** A single call that takes longer on a text of at most `MOST` characters (inputs.ts) hangs. */
export const HANG_MS = 1000;

export interface Fault {
  group: string;
  target: string;
  kind: "exception" | "property" | "hang";
  message: string;
  /** How this text broke the property; no part of the fault's identity. */
  detail: string;
  /** What the target was doing, outermost first. */
  context: string[];
  /** Where it was thrown, for telling faults apart. */
  place: string;
  text: string;
  milliseconds: number;
}

/** The same fault, whatever the text: minimizing keeps to it. */
export function faultKey({ target, kind, message, place }: Fault): string {
  return kind === "hang" ? `${target} hang` : `${target} ${kind} ${message} ${place}`;
}
