// @vitest-environment jsdom
import { setDiagnostics, type Diagnostic } from "@codemirror/lint";
import { Decoration, EditorView, WidgetType } from "@codemirror/view";
import { afterAll, describe, expect, it } from "vitest";
import { drawnProblems, problemsOnWidgets, type MarkedProblem } from "./problem-widgets";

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

class Chip extends WidgetType {
  toDOM(): HTMLElement {
    return document.createElement("span");
  }
}

describe("drawnProblems", () => {
  const chip = { from: 10, to: 20 };
  const view = new EditorView({
    doc: "x".repeat(40),
    extensions: EditorView.decorations.of(
      Decoration.set(Decoration.replace({ widget: new Chip() }).range(chip.from, chip.to)),
    ),
  });
  afterAll(() => view.destroy());
  const told = (diagnostics: Diagnostic[], range = chip) => {
    view.dispatch(setDiagnostics(view.state, diagnostics));
    return drawnProblems(view, range);
  };

  it.each([
    ["inside a drawn piece is told by its card", [error(12, 14, "inside")], ["inside"]],
    ["over the whole piece is left to the editor's own tooltip", [error(0, 30, "whole")], null],
    ["reaching into it is told", [error(5, 12, "edge"), error(0, 30)], ["edge"]],
    ["elsewhere is not", [error(25, 30)], null],
  ])("a problem %s", (_, diagnostics, messages) => {
    expect(told(diagnostics)).toEqual(messages);
  });

  it("tells nothing of a piece that no widget draws", () => {
    expect(told([error(31, 33)], { from: 30, to: 35 })).toBeNull();
  });
});
