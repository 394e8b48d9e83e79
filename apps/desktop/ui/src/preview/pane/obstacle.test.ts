import { expect, test } from "vitest";
import type { BuildLoop } from "@/session/build/build-loop.svelte";
import { TEX_STOPPED } from "@/session/build/outcome-problems";
import { obstacleOf } from "./obstacle";

const failedWith = (message: string) =>
  ({
    texMissing: false,
    pdf: null,
    usesTectonic: false,
    building: false,
    missingPackages: { advice: null },
    failure: null,
    problems: [{ severity: "error", file: null, line: null, message, hint: null }],
  }) as unknown as BuildLoop;

test.each([
  [TEX_STOPPED, "TeX was stopped before it finished. Orvu builds again at your next change."],
  ["Undefined control sequence.", "Fix the errors to build the first PDF."],
])("after the error %j the preview says %j", (message, text) => {
  expect(obstacleOf(failedWith(message), null)).toEqual({
    kind: "plain",
    heading: "No preview yet",
    text,
  });
});
