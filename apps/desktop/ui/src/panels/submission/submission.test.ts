import type { SubmissionOptions, SubmissionPlan } from "@/bridge/submission";
import { deferred } from "@test/deferred";
import { expect, it, test, vi } from "vitest";
import {
  archiveName,
  contentsHeading,
  destinationOf,
  SubmissionPackager,
  type PackagerServices,
} from "./packager.svelte";

const plan = (totalSize: number, warnings: string[] = []): SubmissionPlan => ({
  files: [{ path: "main.tex", size: totalSize }],
  totalSize,
  warnings,
});

/** A packager whose calls wait until the test answers them. */
function packagerWith(services: Partial<PackagerServices> = {}) {
  const answers: ((plan: SubmissionPlan | Error) => void)[] = [];
  const planned: SubmissionOptions[] = [];
  const steps: string[] = [];
  const all: PackagerServices = {
    plan: (options) => {
      planned.push(options);
      steps.push("plan");
      return new Promise((resolve, reject) =>
        answers.push((answer) => (answer instanceof Error ? reject(answer) : resolve(answer))),
      );
    },
    write: vi.fn(async () => void steps.push("write")),
    pickTarget: vi.fn(async () => "/home/ada/out/paper-arxiv.zip"),
    prepare: async () => void steps.push("prepare"),
    ...services,
  };
  const packager = new SubmissionPackager("paper", all);
  const answer = async (reply: SubmissionPlan | Error) => {
    await vi.waitFor(() => expect(answers.length).toBeGreaterThan(0));
    answers.shift()?.(reply);
    await vi.waitFor(() => expect(packager.planning).toBe(answers.length > 0));
  };
  return { packager, planned, steps, answer, services: all };
}

it.each([
  [{ flatten: false, includeBbl: true, stripComments: true }, "arxiv"],
  [{ flatten: false, includeBbl: true, stripComments: false }, "journal"],
  [{ flatten: true, includeBbl: true, stripComments: false }, "custom"],
  [{ flatten: false, includeBbl: false, stripComments: true }, "custom"],
])("the options %o are the destination %s", (options, destination) => {
  expect(destinationOf(options)).toBe(destination);
});

it("names the archive and sums up the contents", () => {
  expect(archiveName("paper", "arxiv")).toBe("paper-arxiv.zip");
  expect(archiveName("paper", "journal")).toBe("paper-submission.zip");
  expect(archiveName("paper", "custom")).toBe("paper-submission.zip");
  expect(contentsHeading(plan(1023))).toBe("1 file, 1023 B");
  expect(contentsHeading(plan(1024))).toBe("1 file, 1 KB");
  expect(contentsHeading({ ...plan(1_048_576), files: [] })).toBe("0 files, 1.0 MB");
});

test("switches lead from arXiv to Journal, Custom and back, planning after each", async () => {
  const { packager, planned, answer } = packagerWith();
  void packager.replan();
  await answer(plan(10, ["No record of the last build was found."]));
  expect(packager.options).toEqual({ flatten: false, includeBbl: true, stripComments: true });

  const seen: string[] = [];
  for (const option of ["stripComments", "flatten", "flatten"] as const) {
    void packager.toggle(option);
    seen.push(packager.destination);
    await answer(plan(10));
  }
  expect(seen).toEqual(["journal", "custom", "journal"]);
  expect(planned.at(-1)).toEqual({ flatten: false, includeBbl: true, stripComments: false });

  void packager.choose("arxiv");
  await answer(plan(10));
  expect([packager.destination, planned.length]).toEqual(["arxiv", 5]);
  void packager.choose("custom");
  expect(planned).toHaveLength(5);
});

test("an older plan that answers late is dropped, and a failure keeps the last plan", async () => {
  const { packager, answer } = packagerWith();
  void packager.replan();
  void packager.toggle("flatten");
  await answer(plan(1));
  expect([packager.plan, packager.planning]).toEqual([null, true]);
  await answer(plan(2));
  expect(packager.plan?.totalSize).toBe(2);

  void packager.toggle("flatten");
  expect(packager.plan?.totalSize).toBe(2);
  await answer(new Error("main.tex doesn't exist. Open the project again and retry."));
  expect([packager.error, packager.plan?.totalSize, packager.canSave]).toEqual([
    "main.tex doesn't exist. Open the project again and retry.",
    2,
    true,
  ]);
});

test("saving saves the open files first, and a change clears the saved line", async () => {
  const { packager, steps, answer, services } = packagerWith();
  void packager.replan();
  await answer(plan(5));
  await packager.save();
  expect(services.pickTarget).toHaveBeenCalledWith("paper-arxiv.zip");
  expect(steps).toEqual(["prepare", "plan", "prepare", "write"]);
  expect(packager.savedName).toBe("paper-arxiv.zip");

  void packager.toggle("stripComments");
  expect(packager.savedName).toBeNull();
  await answer(plan(5));
  await packager.save();
  expect(services.pickTarget).toHaveBeenLastCalledWith("paper-submission.zip");
});

test("a change made while the archive is written leaves no saved line", async () => {
  const written = deferred();
  const { packager, answer } = packagerWith({ write: () => written.promise });
  void packager.replan();
  await answer(plan(5));
  const saving = packager.save();
  await vi.waitFor(() => expect(packager.saving).toBe(true));
  void packager.toggle("stripComments");
  written.resolve();
  await saving;
  expect([packager.savedName, packager.destination]).toEqual([null, "journal"]);
});

test("no path, an unsaved file or a failed write leaves no saved line", async () => {
  const unsaved = new Error("Orvu couldn't save your changes, so the export would miss them.");
  const prepare = vi.fn(async () => {});
  const write = vi.fn(async () => {
    throw new Error("Orvu couldn't read or write /out/paper.zip.part: Permission denied");
  });
  const { packager, answer, services } = packagerWith({ prepare, write });
  void packager.replan();
  await answer(plan(5));

  vi.mocked(services.pickTarget).mockResolvedValueOnce(null);
  await packager.save();
  expect(write).not.toHaveBeenCalled();

  prepare.mockRejectedValueOnce(unsaved);
  await packager.save();
  expect([packager.error, write.mock.calls.length]).toEqual([unsaved.message, 0]);

  await packager.save();
  expect(packager.error).toMatch(/^Orvu couldn't read or write \/out\/paper.zip.part/);
  expect([packager.savedName, packager.saving]).toEqual([null, false]);
});

test("planning stops with the message when the files can't be saved", async () => {
  const prepare = async () => {
    throw new Error("Orvu couldn't save your changes, so the export would miss them.");
  };
  const { packager, planned } = packagerWith({ prepare });
  await packager.replan();
  expect([packager.error, packager.planning, planned.length]).toEqual([
    "Orvu couldn't save your changes, so the export would miss them.",
    false,
    0,
  ]);
});
