import { EditorState } from "@codemirror/state";
import { expect, test, vi } from "vitest";
import { latexLanguage } from "../source/language";
import { mathAt } from "../source/structure";
import { Equation } from "./equation.svelte";
import { placeBeside } from "./placement";
import { newFormula, rewriteFormula } from "./write-back";

const inEquation = (content: string, name = "equation") =>
  `\\begin{${name}}${content}\\end{${name}}`;

test.each([
  ["$ x $", "x", "$ x $"],
  ["a $x$ b", "", "a  b"],
  ["\\(x\\)", "y % why", "\\(y % why\n\\)"],
  ["$$x$$", "y\n\n+ z", "$$\n  y\n+ z\n$$"],
  ["\\[x\\]", "", "\\[\n\\]"],
  [inEquation("x\\label{k}"), "", inEquation("\n  \\label{k}\n")],
  [inEquation("x\\label{k}"), "y \\label{new}", inEquation("\n  y \\label{new}\n")],
  [inEquation("x \\nonumber % \\label{old}\n"), "y", inEquation("\n  y \\nonumber\n")],
  [inEquation("x\\label{k}", "equation*"), "y", inEquation("\n  y \\label{k}\n", "equation*")],
])("%j saved as %j", (doc, latex, expected) => {
  const state = EditorState.create({ doc, extensions: latexLanguage() });
  const formula = mathAt(state, doc.indexOf("x"));
  const edit = formula && rewriteFormula(state, formula, latex);
  expect(state.update(edit ?? {}).newDoc.toString()).toBe(expected);
});

test.each([
  ["unchanged", "\\frac{}{}", "a \\[\n  \\frac{}{}\n\\] b"],
  ["changed", "\\frac{1}{2}", "a \\[\n  \\frac{1}{2}\n\\] b"],
])("a formula saved %s from its whole selection leaves the cursor behind it", (_, latex, saved) => {
  const doc = "a \\[\n  \\frac{}{}\n\\] b";
  const start = EditorState.create({ doc, extensions: latexLanguage() });
  const whole = { anchor: 2, head: doc.indexOf(" b") };
  const state = start.update({ selection: whole }).state;
  const formula = mathAt(state, doc.indexOf("frac"));
  const after = formula && state.update(rewriteFormula(state, formula, latex)).state;
  expect(after?.doc.toString()).toBe(saved);
  expect(after?.selection.main.empty && after.selection.main.head).toBe(saved.indexOf(" b"));
});

test.each([
  [true, "a \\[\n  a+b\n\\] c"],
  [false, "a $a+b$ c"],
])("a new formula, display %s, is written as %j", (display, expected) => {
  const state = EditorState.create({ doc: "a x c" });
  const edit = newFormula({ from: 2, to: 3 }, "a+b", display);
  expect(state.update(edit).newDoc.toString()).toBe(expected);
});

function openEquation(editing: boolean) {
  const calls = { onApply: vi.fn(), onPreview: vi.fn(), onClose: vi.fn() };
  const request = { latex: "", display: false, canChooseDisplay: true, anchor: null, editing };
  return { equation: new Equation({ ...request, ...calls }, calls.onClose), ...calls };
}

test("an edit is previewed in place until it ends, and is applied once", () => {
  const { equation, onApply, onPreview, onClose } = openEquation(true);
  equation.change(" a+b ");
  equation.save();
  equation.save();
  equation.cancel();
  expect(onPreview.mock.calls).toEqual([["a+b"], [null]]);
  expect(onApply.mock.calls).toEqual([["a+b", false]]);
  expect(onClose).toHaveBeenCalledOnce();
});

test("an empty new formula inserts nothing", () => {
  const { equation, onApply } = openEquation(false);
  equation.save();
  expect(onApply).not.toHaveBeenCalled();
});

test.each([
  [
    { left: 0, right: 20, top: 100, bottom: 120 },
    { left: 16, top: 128 },
  ],
  [
    { left: 300, right: 500, top: 500, bottom: 520 },
    { left: 170, top: 192 },
  ],
  [
    { left: 790, right: 791, top: 290, bottom: 310 },
    { left: 324, top: 64 },
  ],
])("the dialog stays in the window beside %j", (anchor, position) => {
  const room = { width: 800, height: 600 };
  expect(placeBeside(anchor, { width: 460, height: 300 }, room)).toEqual(position);
});

test.each([
  [
    "align",
    "\\begin{align}\n  a &= b \\label{eq:a} \\\\\n  c &= d \\nonumber\n\\end{align}",
    "\\begin{aligned}a &= y \\\\ c &= d\\end{aligned}",
    "\\begin{align}\n  a &= y \\label{eq:a} \\\\ c &= d \\nonumber\n\\end{align}",
  ],
  [
    "gather*",
    "\\begin{gather*}\n  b\n\\end{gather*}",
    "y \\\\ z",
    "\\begin{gather*}\n  y \\\\ z\n\\end{gather*}",
  ],
  [
    "alignat",
    "\\begin{alignat}{2}\n  a &= b & c &= d \\label{eq:r}\n\\end{alignat}",
    "\\begin{aligned}a &= y & c &= d\\end{aligned}",
    "\\begin{alignat}{2}\n  a &= y & c &= d \\label{eq:r}\n\\end{alignat}",
  ],
])("an edited %s keeps each row's number where it was", (_, doc, latex, expected) => {
  const state = EditorState.create({ doc: `Text.\n${doc}\n`, extensions: latexLanguage() });
  const formula = mathAt(state, state.doc.toString().indexOf("b"));
  expect(formula?.environment).toBe(_);
  const edit = formula && rewriteFormula(state, formula, latex);
  expect(state.update(edit ?? {}).newDoc.toString()).toBe(`Text.\n${expected}\n`);
});
