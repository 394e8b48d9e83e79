import type { CompileOutcome } from "@/bridge/build";
import { withSeverity, type BuildProblem } from "./problem";

export type BuildSummary = Pick<
  CompileOutcome,
  "status" | "durationMs" | "backend" | "preambleCached"
>;

/** What the status indicator shows. */
export type BuildStatus =
  | { kind: "missing" | "references" | "building" | "idle" }
  | { kind: "errors"; count: number }
  | { kind: "ok"; seconds: number; engine: "Tectonic" | null };

export interface BuildState {
  texMissing: boolean;
  building: boolean;
  updatingReferences: boolean;
  problems: readonly BuildProblem[];
  lastBuild: BuildSummary | null;
}

export function statusOf(state: BuildState): BuildStatus {
  if (state.texMissing) return { kind: "missing" };
  if (state.building) return { kind: state.updatingReferences ? "references" : "building" };
  const count = withSeverity(state.problems, "error").length;
  if (count > 0) return { kind: "errors", count };
  if (state.lastBuild?.status !== "success") return { kind: "idle" };
  const { durationMs, backend } = state.lastBuild;
  const engine = backend === "tectonic" ? "Tectonic" : null;
  return { kind: "ok", seconds: durationMs / 1000, engine };
}
