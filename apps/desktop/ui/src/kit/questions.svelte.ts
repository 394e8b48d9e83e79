export interface Question<Answer extends string = string> {
  title: string;
  text: string;
  kind?: "info" | "warning" | "error";
  /** The first is the primary one. The last is also the answer to Escape. */
  buttons: readonly [Answer, ...Answer[]];
}

interface PendingQuestion extends Question {
  answer(button: string): void;
}

let waiting = $state.raw<PendingQuestion[]>([]);

/** The question that `Questions.svelte` shows; later ones wait their turn. */
export function currentQuestion(): PendingQuestion | undefined {
  return waiting[0];
}

/** Asks in a modal box and answers with the label of the chosen button. */
export function ask<const Answer extends string>(question: Question<Answer>): Promise<Answer> {
  return new Promise((resolve) => {
    const pending: PendingQuestion = {
      ...question,
      answer(button) {
        waiting = waiting.filter((other) => other !== pending);
        resolve(button as Answer);
      },
    };
    waiting = [...waiting, pending];
  });
}

/** Asks with the buttons `action` and "Cancel"; true when the user chose `action`. */
export async function confirmAction(title: string, text: string, action: string): Promise<boolean> {
  return (await ask({ title, text, kind: "warning", buttons: [action, "Cancel"] })) === action;
}

/** Shows a message until the user has acknowledged it. */
export async function tell(
  title: string,
  text: string,
  kind: Question["kind"] = "error",
): Promise<void> {
  await ask({ title, text, kind, buttons: ["OK"] });
}
