import { describe, expect, it } from "vitest";
import { problemsOnWidgets, type MarkedProblem } from "./problem-widgets";

const error = (
  from: number,
  to: number,
  message = "Undefined control sequence.",
): MarkedProblem => ({
  from,
  to,
  severity: "error",
  message,
});

describe("problemsOnWidgets", () => {
  const chip = { from: 10, to: 20 };
  it.each([
    ["inside the widget", [error(12, 16)], true],
    ["over the whole line around it", [error(0, 30)], true],
    ["reaching into its start", [error(5, 11)], true],
    ["reaching into its end", [error(19, 25)], true],
    ["ending where it starts", [error(5, 10)], false],
    ["starting where it ends", [error(20, 25)], false],
    ["empty, within it", [error(15, 15)], true],
    ["empty, at its edge", [error(10, 10)], false],
    ["none", [], false],
  ])("a problem %s", (_, problems, shown) => {
    expect(problemsOnWidgets(problems, [chip])[0] !== null).toBe(shown);
  });

  it("gives each widget the gravest severity and the messages of its own problems, in order", () => {
    const problems: MarkedProblem[] = [
      { from: 12, to: 13, severity: "warning", message: "Reference undefined." },
      error(14, 15),
      { from: 31, to: 32, severity: "info", message: "Underfull box." },
    ];
    expect(problemsOnWidgets(problems, [chip, { from: 30, to: 40 }, { from: 50, to: 60 }])).toEqual(
      [
        { severity: "error", messages: ["Reference undefined.", "Undefined control sequence."] },
        { severity: "info", messages: ["Underfull box."] },
        null,
      ],
    );
  });
});
