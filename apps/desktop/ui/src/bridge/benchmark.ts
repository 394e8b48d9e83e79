import { call, callForBytes } from "./call";

export const benchmarkService = {
  /** The PDF named after "--benchmark" on the command line, if any. */
  request: () => call<string | null>("benchmark_request"),
  pdf: () => callForBytes("benchmark_pdf"),
  /** Prints `report` to the standard output and ends the program. */
  report: (report: string) => call("benchmark_report", { report }),
};
