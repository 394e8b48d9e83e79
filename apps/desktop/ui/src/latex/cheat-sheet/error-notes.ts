import notes from "./data/error-notes.json";

const MESSAGE_SOURCE = /^(?:LaTeX|Package \S+|Class \S+) (?:Error|Warning): /;

const recognisers = notes.map(({ id, match }) => ({ id, pattern: new RegExp(match.join("|")) }));

/** The id of the entry that explains a build problem; null when there is none. */
export function noteForProblem(message: string, undefinedCommand?: string): string | null {
  if (undefinedCommand) return "error-undefined-control-sequence";
  const text = message.replace(MESSAGE_SOURCE, "");
  return recognisers.find(({ pattern }) => pattern.test(text))?.id ?? null;
}
