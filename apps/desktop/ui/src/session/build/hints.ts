import { closestName } from "./did-you-mean";
import type { Hint, LoggedProblem } from "./problem";

type Rule = [message: RegExp, advice: (...captured: string[]) => string];

const ERROR_PREFIX = /^(?:LaTeX|(?:Package|Class) \S+) Error: /;

const RULES: Rule[] = [
  [
    /File ‘([^’]+)\.(sty|cls)’ not found/,
    (name, extension) =>
      `The ${extension === "cls" ? "class" : "package"} ${name} isn't installed. Install it from the preview pane, or check the spelling.`,
  ],
  [
    /File ‘([^’]+)’ not found/,
    (name) => `${name} doesn't exist next to the root file or in the TeX installation.`,
  ],
  [
    /^Missing \$ inserted/,
    () =>
      "A math-only command is used outside math mode. Wrap it in $...$, or close a $ that was left open.",
  ],
  [
    /^Missing \} inserted/,
    () => "A group isn't closed. Check that every { on this line has a matching }.",
  ],
  [/^Extra \}, or forgotten/, () => "There's a } without a matching {."],
  [
    /^Extra alignment tab/,
    () => "This row has more & cells than the table's column specification allows.",
  ],
  [
    /\\begin\{([^}]+)\} on input line (\d+) ended by \\end\{([^}]+)\}/,
    (opened, line, closed) =>
      `\\begin{${opened}} on line ${line} is closed by \\end{${closed}}. Close environments in the reverse order you opened them.`,
  ],
  [
    /Environment (\S+) undefined/,
    (name) =>
      `The environment ${name} isn't defined. Check the spelling, or load the package that provides it.`,
  ],
  [
    /^(?:Runaway argument|File ended while scanning)/,
    () => "An argument never ends. Look for a missing } before this point.",
  ],
  [
    /^Reference [‘'](.+)[’'] on page \S+ undefined/,
    (key) => `There's no \\label{${key}} in the document.`,
  ],
  [
    /^Citation [‘'](.+)[’'] on page \S+ undefined/,
    (key) => `No bibliography entry has the key ${key}.`,
  ],
  [
    /^Overfull hbox \(([\d.]+) ?pt too wide\)/,
    (width) => `This line runs ${Number(width).toFixed(1)}pt into the margin.`,
  ],
];

/** Advice in plain words. `ownNames` is asked only for a misspelled command. */
export function hintFor(problem: LoggedProblem, ownNames: () => readonly string[]): Hint | null {
  if (problem.command) return spellingHint(problem.command, ownNames());
  const message = problem.message.replace(ERROR_PREFIX, "");
  for (const [pattern, advice] of RULES) {
    const match = pattern.exec(message);
    if (match) return { text: advice(...match.slice(1)) };
  }
  return null;
}

function spellingHint(command: string, ownNames: readonly string[]): Hint {
  const name = closestName(command.slice(1), ownNames);
  if (name === null) {
    return {
      text: `${command} isn't defined by LaTeX or any loaded package. Check the spelling, or load the package that provides it.`,
    };
  }
  return {
    text: `${command} isn't defined. You probably meant \\${name}.`,
    replace: { from: command, to: `\\${name}` },
  };
}
