import type { InstallHint, MissingPackages } from "@/bridge/toolchain";
import { listInProse } from "@/kit/format";
import type { BuildLoop } from "@/session/build/build-loop.svelte";
import { TEX_STOPPED, TEX_STOPPED_BRIEFLY } from "@/session/build/outcome-problems";
import { withSeverity } from "@/session/build/problem";

/** What stands between the author and a PDF. */
export type Obstacle =
  | { kind: "tex"; hint: InstallHint }
  | { kind: "packages" }
  | { kind: "plain"; heading: string; text: string };

export function obstacleOf(build: BuildLoop, viewerError: string | null): Obstacle | null {
  if (build.texMissing && build.toolchain) return { kind: "tex", hint: build.toolchain.hint };
  if (build.pdf && !viewerError) return null;
  if (build.usesTectonic && build.building) {
    return {
      kind: "plain",
      heading: "Preparing the first build",
      text: "Tectonic is downloading the packages this document needs. Later builds use the local copy.",
    };
  }
  if (build.missingPackages.advice) return { kind: "packages" };
  if (build.building) return null;
  const errors = withSeverity(build.problems, "error");
  const stopped = errors.some((problem) => problem.message === TEX_STOPPED);
  const advice = stopped ? TEX_STOPPED_BRIEFLY : "Fix the errors to build the first PDF.";
  const text = build.failure ?? viewerError ?? (errors.length > 0 ? advice : null);
  return text === null ? null : { kind: "plain", heading: "No preview yet", text };
}

export function missingHeading({ packages, unknown }: MissingPackages): string {
  const names = listInProse(packages);
  const isOne = packages.length === 1;
  if (unknown) return `TeX Live has no ${isOne ? "package" : "packages"} called ${names}`;
  return `${names} ${isOne ? "isn't" : "aren't"} installed`;
}

export function missingAdvice({ packages, unknown, installer, command }: MissingPackages): string {
  if (unknown) {
    return "Check the spelling in \\usepackage or \\documentclass. If the file came with a template, copy it next to your main file.";
  }
  const need = `This document needs ${listInProse(packages)}.`;
  if (installer) return need;
  return command
    ? `${need} Run this command, then build again.`
    : `${need} Install it with your TeX distribution's package manager, then build again.`;
}
