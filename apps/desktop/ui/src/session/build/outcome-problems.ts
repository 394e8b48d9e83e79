import type { CompileOutcome, Engine } from "@/bridge/build";
import { hintFor } from "./hints";
import { parseLog } from "./log";
import type { BuildPlaces } from "./printed-paths";
import { withSeverity, type BuildProblem } from "./problem";

export interface BuildSetting {
  places: BuildPlaces;
  projectFiles: readonly string[];
  /** The engine that the document asks for. */
  engine: Engine;
  /** The commands that the author defines, without their backslashes. */
  ownNames(): readonly string[];
}

const CONSOLE_TAIL_LINES = 3;
const REBUILT = "Orvu builds again at your next change.";

/** The error of a build whose TeX something else ended. */
export const TEX_STOPPED =
  "TeX was stopped before it finished, by a crash or for lack of memory, not by the document.";

/** The same, where there is room for one line of advice. */
export const TEX_STOPPED_BRIEFLY = `TeX was stopped before it finished. ${REBUILT}`;
/**
 * A signal that ended TeX, as the shell of latexmk names it on a line of its own, as latexmk gives
 * it (TeX's own exit codes are small, a signal's are 129 and more), or as the core says it.
 */
const STOPPED_TEX =
  /^(?:Killed|Terminated|Segmentation fault|Aborted|Bus error)\b|gave return code 1(?:29|[3-5]\d)\b|^TeX ended on signal \d+/m;

/** What to tell the author about a build. One that made no PDF always has an error. */
export function problemsOf(outcome: CompileOutcome, setting: BuildSetting): BuildProblem[] {
  let names: readonly string[] | undefined;
  const ownNames = () => (names ??= setting.ownNames());
  const problems = parseLog(outcome.log, setting.places, new Set(setting.projectFiles)).map(
    (problem): BuildProblem => ({ ...problem, hint: hintFor(problem, ownNames) }),
  );
  if (outcome.backend === "tectonic" && setting.engine !== "xelatex") {
    problems.push(otherEngineWarning(setting.engine));
  }
  if (outcome.pdf === null && withSeverity(problems, "error").length === 0) {
    problems.unshift(unexplainedFailure(outcome.console));
  }
  return problems;
}

function otherEngineWarning(engine: Engine): BuildProblem {
  const wanted = engine === "lualatex" ? "LuaLaTeX" : "pdfLaTeX";
  return {
    severity: "warning",
    file: null,
    line: null,
    message: `This document is set up for ${wanted}, but only Tectonic is available.`,
    hint: {
      text: "Tectonic runs XeTeX, so some packages behave differently. Install TeX Live for the exact output.",
    },
  };
}

function unexplainedFailure(output: string): BuildProblem {
  if (STOPPED_TEX.test(output)) {
    return {
      severity: "error",
      file: null,
      line: null,
      message: TEX_STOPPED,
      hint: { text: REBUILT },
    };
  }
  const tail = output.trim().split(/\r?\n/).slice(-CONSOLE_TAIL_LINES).join(" ");
  const message = tail || "The build failed without an error in the log.";
  return { severity: "error", file: null, line: null, message, hint: null };
}
