import type { Engine } from "./build";
import { call } from "./call";

export interface SnippetRequest {
  project: string;
  /** The main file. */
  root: string;
  engine: Engine;
  /** The picture's place in the editor; a newer request for it cancels an older one. */
  slot: string;
  /** The main file's text, when it is not to be read from the disk. */
  preamble: string | null;
  body: string;
}

export interface SnippetProblem {
  /** In the picture, counted from its first line. */
  line: number | null;
  message: string;
  context: string | null;
  /** The problem lies outside the picture's own text. */
  preamble: boolean;
}

export interface SnippetResult {
  status: "rendered" | "failed" | "cancelled" | "unavailable";
  svg: string | null;
  /** A file below the build folder, for `read_output`. */
  pdf: string | null;
  /** Positions that the picture reported, such as "o:0,0", in TeX points. */
  marks: string[];
  errors: SnippetProblem[];
  cached: boolean;
  millis: number;
  /** TeX was stopped at its time limit; `errors` says so. */
  timedOut: boolean;
}

export const snippetService = {
  render: (request: SnippetRequest) => call<SnippetResult>("snippet_render", { request }),
};

export const diagramService = {
  /** Writes the PDF `output` from the drawing `svg`. */
  export: (project: string, output: string, svg: string) =>
    call("diagram_export", { project, output, svg }),
  stale: (project: string, source: string, output: string) =>
    call<boolean>("diagram_stale", { project, source, output }),
  /** Sources whose PDF is missing or older, "/"-separated and sorted. */
  staleSources: (project: string) => call<string[]>("diagram_stale_sources", { project }),
  /** Writes a new source, under a free numbered name with `unique`; answers the name used. */
  create: (project: string, source: string, contents: string, unique: boolean) =>
    call<{ source: string }>("diagram_create", { project, source, contents, unique }),
};
