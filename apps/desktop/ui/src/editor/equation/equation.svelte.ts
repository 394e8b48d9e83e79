import type { Rect } from "@codemirror/view";

export interface EquationRequest {
  latex: string;
  /** Whether the formula stands on its own line. */
  display: boolean;
  canChooseDisplay: boolean;
  /** Whether the formula exists already. */
  editing: boolean;
  /** The formula or the insertion point, on the screen. */
  anchor: Rect | null;
  /** Where the formula is now, for one that changes its size while it is edited. */
  locate?: () => Rect | null;
  /** Shows the text in the document in place of the formula. Null ends that. */
  onPreview?: (latex: string | null) => void;
  onApply(latex: string, display: boolean): void;
}

/** What the source field and the visual field report. */
export interface FieldEvents {
  onChange(latex: string): void;
  onSubmit(): void;
  onCancel(): void;
}

export interface EquationField {
  setValue(latex: string): void;
  focus(): void;
  destroy(): void;
}

/** A formula while it is being edited. It ends once, by saving or by cancelling. */
export class Equation {
  readonly request: EquationRequest;
  latex: string;
  display: boolean;

  readonly #onClose: () => void;
  #finished = false;

  constructor(request: EquationRequest, onClose: () => void) {
    this.request = request;
    this.#onClose = onClose;
    this.latex = $state(request.latex.trim());
    this.display = $state(request.display);
  }

  /** Whether Enter starts a new line, so that saving takes Ctrl+Enter. */
  get multiline(): boolean {
    return this.display || this.request.latex.includes("\n");
  }

  /** Whether the document shows the formula as it is typed, so that the dialog need not. */
  get previewsInPlace(): boolean {
    return this.request.editing && this.request.onPreview !== undefined;
  }

  /** Whether it was saved or cancelled. */
  get finished(): boolean {
    return this.#finished;
  }

  change(latex: string): void {
    if (this.#finished) return;
    this.latex = latex;
    if (this.previewsInPlace) this.request.onPreview?.(latex.trim());
  }

  save(): void {
    const latex = this.latex.trim();
    this.#finish(() => {
      if (latex || this.request.editing) this.request.onApply(latex, this.display);
    });
  }

  cancel(): void {
    this.#finish();
  }

  #finish(apply?: () => void): void {
    if (this.#finished) return;
    this.#finished = true;
    this.request.onPreview?.(null);
    apply?.();
    this.#onClose();
  }
}
