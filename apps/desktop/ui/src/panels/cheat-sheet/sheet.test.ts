// @vitest-environment jsdom
import { afterEach, beforeEach, expect, test, vi } from "vitest";
import type { Answer, ModelStatus } from "@/bridge/cheat-sheet";
import { linkTitles } from "./note-links";
import { Sheet } from "./sheet.svelte";

const QUESTION = "how do I make text bold";

beforeEach(() => void vi.useFakeTimers());
afterEach(() => void vi.useRealTimers());

async function openSheet(status: ModelStatus, initial: string | null = null) {
  const replies: ((answer: Answer) => void)[] = [];
  const service = {
    modelStatus: async () => status,
    prewarm: async () => null,
    cancel: vi.fn(async () => null),
    ask: () => new Promise<Answer>((resolve) => replies.push(resolve)),
  };
  const sheet = new Sheet({ initial, loadedPackages: [], canInsert: true, onInsert() {} }, service);
  await sheet.assistant.start();
  const type = (query: string) => {
    sheet.query = query;
    return vi.runAllTimersAsync();
  };
  const reply = (request: number, answer: Partial<Answer>) => {
    replies[request]({ entryIds: [], note: "", ...answer });
    return vi.runAllTimersAsync();
  };
  return { sheet, service, replies, type, reply };
}

const NO_MODEL = { available: false, reason: "platform" };
const MODEL = { available: true, reason: "" };

test("opens on an error note among the errors, and a query starts at its best match", async () => {
  const { sheet, type } = await openSheet(NO_MODEL, "error-overfull-box");
  expect([sheet.tab, sheet.selected?.id]).toEqual(["error", "error-overfull-box"]);
  expect(sheet.rows.flatMap((row) => row.heading ?? [])).toEqual(["Errors", "Warnings", "Errors"]);
  sheet.moveSelection(100);
  expect(sheet.selected?.id).toBe("error-emergency-stop");

  await type("textcite");
  expect(sheet.selected).toBeUndefined();
  sheet.moveTab(1);
  expect([sheet.tab, sheet.selected?.id]).toEqual(["all", "textcite"]);
});

test.each([
  ["platform", null],
  ["downloading", "The on-device model is still downloading. Showing keyword matches."],
])("without a model for the reason %s, a question is not sent", async (reason, notice) => {
  const { sheet, replies, type } = await openSheet({ available: false, reason });
  await type(QUESTION);
  expect([sheet.assistant.notice, replies]).toEqual([notice, []]);
});

test("an answer leads the list for its own question only, and a late one is dropped", async () => {
  const { sheet, service, type, reply } = await openSheet(MODEL);
  await type("how do I draw a graph");
  await type(QUESTION);
  expect(service.cancel).toHaveBeenCalledOnce();
  await reply(0, { entryIds: ["frac"] });
  expect([sheet.assistant.thinking, sheet.suggested]).toEqual([true, []]);

  await reply(1, { entryIds: ["bm", "unknown", "textbf"] });
  expect(sheet.selected?.id).toBe("bm");
  expect(sheet.results.filter(({ id }) => id === "textbf")).toEqual([sheet.results[1]]);
  await type("bold");
  expect(sheet.suggested).toEqual([]);
  await type(QUESTION);
  expect(sheet.suggested).toHaveLength(2);
  await reply(2, { error: "timeout" });
  expect(sheet.assistant.notice).toContain("took too long");
});

test("a note links whole titles, and a one-word title only as it is written", async () => {
  const { sheet, type, reply } = await openSheet(MODEL);
  await type(QUESTION);
  await reply(0, { entryIds: ["sum", "textbf"] });
  const pieces = linkTitles("To sum up, Summaries use “bold text” or Sum.", sheet.suggested);
  expect(pieces.map(({ text, entry }) => (entry ? `[${text}]` : text)).join("")).toBe(
    "To sum up, Summaries use [bold text] or [Sum].",
  );
});
