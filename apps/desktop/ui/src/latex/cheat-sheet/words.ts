/** The lower-case words of a text. A command gives its name, apart from any digits after it. */
export function wordsOf(text: string): string[] {
  const spaced = text.toLowerCase().replace(/\\([a-z]+)/g, " $1 ");
  return spaced.match(/[a-z0-9]+/g) ?? [];
}

/** The word without a common English ending, so that "figures" meets "figure". */
export function stem(word: string): string {
  if (word.length > 4 && word.endsWith("ies")) return `${word.slice(0, -3)}y`;
  if (word.length > 5 && word.endsWith("ing")) return word.slice(0, -3);
  if (word.length > 4 && /(?:[^e]ed|ches|shes|xes|sses)$/.test(word)) return word.slice(0, -2);
  if (word.length > 3 && /[^sui]s$/.test(word)) return word.slice(0, -1);
  return word;
}

/** The names of the commands and environments in some LaTeX: in order, lower-case, unstarred. */
export function commandNames(latex: string): string[] {
  const uses = latex.matchAll(/\\(?:begin|end)\{([a-zA-Z*]+)\}|\\([a-zA-Z]+)/g);
  return [...uses].map((use) => (use[1] ?? use[2]).replace("*", "").toLowerCase());
}

const QUESTION_START =
  /^(?:how|what|why|where|which|when|can|could|should|is|are|do|does|my|i|make|get)\b/i;

/** Whether a trimmed query reads as a question in plain language, and not as a search term. */
export function isQuestion(query: string): boolean {
  if (query.startsWith("\\")) return false;
  const { length } = wordsOf(query);
  return length >= 4 || (length === 3 && (query.endsWith("?") || QUESTION_START.test(query)));
}
