import { MathfieldElement } from "mathlive";
import { isComposing } from "@/kit/focus-trap";
import type { EquationField, FieldEvents } from "./equation.svelte";

export interface VisualFieldOptions extends FieldEvents {
  parent: HTMLElement;
  multiline(): boolean;
}

// The typesetter's style sheet already brings the same fonts.
MathfieldElement.fontsDirectory = null;
MathfieldElement.soundsDirectory = null;

/** Commands that the field's shortcuts would write, but that LaTeX doesn't have. */
const NOT_LATEX = /\\(?:differentialD|capitalDifferentialD|exponentialE|imaginary[IJ]|coloneq)/;

/** A field in which a formula is edited as it looks. Its library is large: import it on demand. */
export function visualField(options: VisualFieldOptions): EquationField {
  const { parent, multiline, onChange, onSubmit, onCancel } = options;
  const field = new MathfieldElement();
  field.mathVirtualKeyboardPolicy = "manual";
  field.smartFence = true;
  field.setAttribute("aria-label", "Equation");
  parent.append(field);
  field.inlineShortcuts = Object.fromEntries(
    Object.entries(field.inlineShortcuts).filter(([, it]) => !NOT_LATEX.test(JSON.stringify(it))),
  );

  // The field respells what it is given, which is no reason to rewrite an untouched formula.
  let known = "";
  const read = () => field.getValue("latex-without-placeholders");
  function report() {
    if (read() !== known) onChange((known = read()));
  }

  function onKey(event: KeyboardEvent) {
    // While a command's name is being typed, Enter completes it and Escape drops it.
    if (isComposing(event) || field.mode === "latex") return;
    const saves = event.key === "Enter" && (event.ctrlKey || event.metaKey || !multiline());
    if (!saves && event.key !== "Escape") return;
    event.preventDefault();
    event.stopPropagation();
    report();
    (saves ? onSubmit : onCancel)();
  }

  field.addEventListener("input", report);
  field.addEventListener("keydown", onKey, { capture: true });
  return {
    setValue(latex) {
      field.setValue(latex, { silenceNotifications: true });
      known = read();
    },
    focus: () => field.focus(),
    destroy() {
      window.mathVirtualKeyboard.hide();
      field.remove();
    },
  };
}
