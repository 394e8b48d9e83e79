import { deferred } from "@test/deferred";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import type { SnippetRequest, SnippetResult } from "@/bridge/snippets";

const asked: { request: SnippetRequest; answer: ReturnType<typeof deferred<SnippetResult>> }[] = [];
vi.mock("@/bridge/snippets", () => ({
  snippetService: {
    render: (request: SnippetRequest) => {
      const answer = deferred<SnippetResult>();
      asked.push({ request, answer });
      return answer.promise;
    },
  },
}));

const { pictureSlot } = await import("./picture-renderer");

const context = {
  project: () => "/paper",
  root: () => "main.tex",
  rootText: () => Promise.resolve("\\documentclass{article}\n\\begin{document}\n"),
};
const result = (status: SnippetResult["status"], svg: string | null = null): SnippetResult => ({
  status,
  svg,
  pdf: null,
  marks: [],
  errors:
    status === "failed"
      ? [{ line: 1, message: "TeX capacity exceeded", context: null, preamble: false }]
      : [],
  cached: false,
  millis: 1,
  timedOut: false,
});

beforeEach(() => {
  vi.useFakeTimers();
  URL.createObjectURL = () => "blob:picture";
  URL.revokeObjectURL = () => undefined;
});
afterEach(() => {
  vi.useRealTimers();
  asked.length = 0;
});

it("going back to the text shown ends the render of the other text and keeps the picture", async () => {
  const slot = pictureSlot("going-back");
  const shown = "\\draw (0,0) -- (1,1);";
  slot.request(shown, context);
  await vi.runAllTimersAsync();
  asked[0].answer.resolve(result("rendered", "<svg/>"));
  await vi.runAllTimersAsync();
  expect(slot.state.picture?.body).toBe(shown);

  slot.request(`${shown} \\def\\x{\\x}\\x`, context);
  await vi.runAllTimersAsync();
  expect(asked).toHaveLength(2);
  slot.request(shown, context);
  await vi.runAllTimersAsync();
  // A request of the shown text for the same slot makes the core stop the looping one.
  expect(asked.map(({ request }) => request.body)).toEqual([
    shown,
    `${shown} \\def\\x{\\x}\\x`,
    shown,
  ]);
  expect(slot.state.updating).toBe(false);
  asked[2].answer.resolve({ ...result("rendered", "<svg/>"), cached: true });
  asked[1].answer.resolve(result("failed"));
  await vi.runAllTimersAsync();
  expect(slot.state.errors).toEqual([]);
  expect(slot.state.picture?.body).toBe(shown);
});
