import { beforeEach, expect, test, vi } from "vitest";
import { call } from "@/bridge/call";
import { exportDiagram, saveDiagram } from "./diagram-files";

vi.mock("@/bridge/call", () => ({ call: vi.fn() }));
vi.mock("./draw", () => ({
  drawDiagram: async (text: string) =>
    text.includes("broken")
      ? { ok: false, line: 1, column: 1, message: "Broken" }
      : { ok: true, svg: `<svg>${text}</svg>`, width: 10, height: 10 },
}));

/** Each core call, in the order it began, with a way to answer it. */
let calls: { command: string; args: Record<string, unknown>; answer: () => void }[] = [];

beforeEach(() => {
  calls = [];
  vi.mocked(call).mockImplementation(
    (command: string, args?: object) =>
      new Promise((resolve) => {
        const given = (args ?? {}) as Record<string, unknown>;
        calls.push({ command, args: given, answer: () => resolve(null as never) });
      }),
  );
});

/** Answers the calls begun so far, one at a time, until `done` settles. */
async function answerAll(done: Promise<unknown>): Promise<void> {
  let settled = false;
  void done.finally(() => (settled = true));
  let answered = 0;
  while (!settled) {
    await vi.waitFor(() => expect(settled || calls.length > answered).toBe(true));
    if (calls.length > answered) calls[answered++].answer();
  }
}

test("a second save of a diagram waits for the first, so the file ends with the last text", async () => {
  const written: string[] = [];
  const first = saveDiagram("/p", "diagrams/flow.mmd", "flowchart LR\n  A", () =>
    written.push("first"),
  );
  const second = saveDiagram("/p", "diagrams/flow.mmd", "flowchart LR\n  B", () =>
    written.push("second"),
  );
  // Answered one at a time: a second write begun beside the first would come second here.
  await answerAll(Promise.all([first, second]));
  expect(calls.map(({ command, args }) => [command, args.contents ?? args.svg])).toEqual([
    ["write_text", "flowchart LR\n  A"],
    ["diagram_export", "<svg>flowchart LR\n  A</svg>"],
    ["write_text", "flowchart LR\n  B"],
    ["diagram_export", "<svg>flowchart LR\n  B</svg>"],
  ]);
  expect(written).toEqual(["first", "second"]);
  expect(await second).toBe(true);
});

test("a text that doesn't draw is saved but writes no PDF, and exports queue behind it", async () => {
  const saved = saveDiagram("/p", "diagrams/other.mmd", "broken", () => undefined);
  const exported = exportDiagram("/p", "diagrams/other.mmd", "flowchart LR");
  await answerAll(Promise.all([saved, exported]));
  expect(calls.map(({ command }) => command)).toEqual(["write_text", "diagram_export"]);
  expect(await saved).toBe(false);
  expect(await exported).toBe(true);
});
