import type { CompileOutcome, Engine } from "@/bridge/build";
import { WorkerRequests } from "@/kit/worker-requests";
import { readBuildMarks, type BuildMarks } from "../references/build-marks";
import { definedNames } from "./did-you-mean";
import { problemsOf } from "./outcome-problems";
import type { BuildPlaces } from "./printed-paths";
import type { BuildProblem } from "./problem";

/** What the problems of a build are read from: data only, so that it can cross to a worker. */
export interface ProblemsRequest {
  outcome: CompileOutcome;
  engine: Engine;
  places: BuildPlaces;
  projectFiles: readonly string[];
  /** The open buffers' texts, for the author's own command names; empty when no hint needs them. */
  texts: readonly string[];
}

/** What is read from the files that a build leaves in the build folder. */
export interface MarksRequest {
  project: string;
  root: string;
}

/**
 * The readings of what a build brings. Each answers plain data, and the marks are read from the
 * core there too, so that the page's thread touches neither the files nor their parsing.
 */
export const ARRIVAL_READERS = {
  problems: ({ outcome, engine, places, projectFiles, texts }: ProblemsRequest): BuildProblem[] =>
    problemsOf(outcome, {
      places,
      engine,
      projectFiles,
      ownNames: () => texts.flatMap(definedNames),
    }),
  marks: ({ project, root }: MarksRequest): Promise<BuildMarks> => readBuildMarks(project, root),
};

export type ArrivalReader = keyof typeof ARRIVAL_READERS;
type Request<Reader extends ArrivalReader> = Parameters<(typeof ARRIVAL_READERS)[Reader]>[0];
type Answer<Reader extends ArrivalReader> = Awaited<ReturnType<(typeof ARRIVAL_READERS)[Reader]>>;

export type ArrivalMessage = { id: number; reader: ArrivalReader; request: unknown };
export type ArrivalReply = { id: number; result: unknown } | { id: number; failure: string };

/** Whether the log can hold a problem whose hint looks at the author's own commands. */
export function needsOwnNames(log: string): boolean {
  return log.includes("Undefined control sequence");
}

/** One worker for the page, started with the first build. */
const arrivalWorker = new WorkerRequests<Omit<ArrivalMessage, "id">, ArrivalReply>(
  () => new Worker(new URL("./arrival.worker.ts", import.meta.url), { type: "module" }),
);

/**
 * Reads with `reader` in the page's arrival worker, and here where no worker runs or the worker
 * failed: a long log or a thesis's labels take a frame or more to read, which a key typed meanwhile
 * would otherwise wait for.
 */
export async function readArrival<Reader extends ArrivalReader>(
  reader: Reader,
  request: Request<Reader>,
): Promise<Answer<Reader>> {
  const here = () => ARRIVAL_READERS[reader](request as never) as Answer<Reader>;
  const reply = await arrivalWorker.ask({ reader, request });
  if (!reply || "failure" in reply) return here();
  return reply.result as Answer<Reader>;
}
