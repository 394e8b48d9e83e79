import { call } from "./call";
import { listenDuring } from "./events";

export type Engine = "pdflatex" | "xelatex" | "lualatex";

/** Unsaved text that a build uses in place of the file. */
export interface Overlay {
  path: string;
  contents: string;
}

export interface CompileRequest {
  project: string;
  root: string;
  engine: Engine;
  overlays: Overlay[];
}

/** A name under which TeX read a project file. */
export interface Alias {
  path: string;
  file: string;
}

export interface CompileOutcome {
  status: "success" | "failure" | "cancelled";
  build: number;
  durationMs: number;
  log: string;
  console: string;
  job: string;
  shadowDir: string;
  buildDir: string;
  /** File names inside the build folder; null unless the build succeeded. */
  pdf: string | null;
  synctex: string | null;
  preambleCached: boolean;
  backend: "latexmk" | "tectonic";
  aliases: Alias[];
  warm: boolean;
}

/** An extra pass for citations and cross-references has begun. */
export type BuildPhase = "references";

export const buildService = {
  /** A failed or overtaken build is an answer; only one that can't start rejects. */
  compile: (request: CompileRequest, refresh: boolean, onPhase?: (phase: BuildPhase) => void) =>
    listenDuring(
      "compile://phase",
      ({ project, phase }: { project: string; phase: BuildPhase }) => {
        if (project === request.project) onPhase?.(phase);
      },
      () => call<CompileOutcome>("compile", { request, refresh }),
    ),
  /** Answers the number of bytes removed. */
  clean: (project: string) => call<number>("clean_build", { project }),
};
