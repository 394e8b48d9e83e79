import type { EditorState } from "@codemirror/state";
import { startCandidates } from "@/latex/start-position";
import { documentText } from "../source/syntax";
import { renderingOf } from "./field";
import { isInline } from "./rendering";

/** The first place in the body, at or after `floor`, where a cursor stays when it is put there. */
export function bodyStartPosition(state: EditorState, floor: number): number | null {
  const { hidden } = renderingOf(state);
  const covered = (at: number) =>
    hidden.some((range) =>
      isInline(range) ? range.from < at && at < range.to : range.from <= at && at <= range.to,
    );
  return startCandidates(documentText(state)).find((at) => at >= floor && !covered(at)) ?? null;
}
