// @vitest-environment jsdom
import { openSession } from "@test/session";
import { expect, it, vi } from "vitest";
import { compare } from "./comparison";
import { dayHeading, recentAge } from "./days";
import { HistoryBrowser } from "./history-browser.svelte";

it.each([
  ["a\n", "a\n", "Same as the current text."],
  ["a\r\nb", "a\nb\n", "Only the line endings differ."],
  ["a\nb\n", "x\ny\nb\n", "Since this version: 2 lines added, 1 line removed."],
  ["", "a", "Since this version: 1 line added."],
  ["\n".repeat(20_001), "a", "Too large to compare line by line."],
])("sums up comparison %#", (version, current, summary) => {
  expect(compare(version, current).summary).toBe(summary);
});

it("counts days by the calendar and ages by the clock", () => {
  const at = (day: number, hour: number, minute = 0) => +new Date(2025, 2, day, hour, minute);
  const now = at(12, 1, 31);
  const describe = (time: number) => [dayHeading(time, now), recentAge(time, now)];
  expect(describe(at(12, 0, 1))).toEqual(["Today", "1 hour ago"]);
  expect(describe(at(11, 23, 59))).toEqual(["Yesterday", "1 hour ago"]);
  expect(describe(at(11, 0))).toEqual(["Yesterday", ""]);
  expect(dayHeading(at(10, 23), now)).not.toMatch(/\d|Yesterday/);
});

it("lists the latest save, and offers other versions when one is gone", async () => {
  const { core, session } = await openSession({ "main.tex": "\\documentclass{a}\r\n" });
  for (const text of ["second\n", "third\n"]) {
    session.buffers.edit("main.tex", text);
    await session.saver.save();
  }
  const browser = new HistoryBrowser(session, session.activeBuffer!);
  await browser.load();
  expect([browser.comparison.summary, browser.canRestore]).toEqual([
    "Same as the current text.",
    false,
  ]);

  vi.spyOn(core.commands, "history_read").mockRejectedValueOnce("It is gone.");
  browser.move("ArrowDown");
  await vi.waitFor(() => expect(browser.comparison.summary).toBe("It is gone."));
  browser.move("PageDown");
  await vi.waitUntil(() => browser.canRestore);
  await browser.restore(() => {});
  expect(session.rootText).toBe("\\documentclass{a}\n");
});
