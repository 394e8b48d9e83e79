// Runs stand-ins for the core's tests (core/testing/stand_in.h): one JSON call per line of
// standard input, one JSON answer per line of standard output, until the input ends.

import { createInterface } from "node:readline";

type Controls = Record<string, unknown>;

type Call =
  /** Answers the new stand-in's number. */
  | { start: string }
  /** Calls a method or reads a property. */
  | { standIn: number; member: string; arguments: unknown[] };

const running: Controls[] = [];

async function perform(call: Call): Promise<unknown> {
  if ("start" in call) {
    const module: { start(): Promise<Controls> } = await import(`../${call.start}`);
    return running.push(await module.start()) - 1;
  }
  const controls = running[call.standIn];
  if (!(call.member in controls)) throw new Error(`The stand-in has no ${call.member}.`);
  const member = controls[call.member];
  return typeof member === "function" ? member.apply(controls, call.arguments) : member;
}

// Leaving through `exit` lets the authority remove its folder.
process.once("SIGTERM", () => process.exit());

for await (const line of createInterface({ input: process.stdin })) {
  const answer = await perform(JSON.parse(line)).then(
    (value) => ({ value: value ?? null }),
    (error) => ({ error: String(error) }),
  );
  process.stdout.write(`${JSON.stringify(answer)}\n`);
}
process.exit();
