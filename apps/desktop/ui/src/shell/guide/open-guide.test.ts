// @vitest-environment jsdom
import { projectService } from "@/bridge/project";
import { currentQuestion } from "@/kit/questions.svelte";
import { settings } from "@/settings/store.svelte";
import { beforeEach, expect, test, vi } from "vitest";
import { openGuide } from "./open-guide";

const disk = new Map<string, string>();
const projects = { shown: null, open: vi.fn(), report: vi.fn() };

beforeEach(async () => {
  disk.clear();
  settings.reset("guide");
  let copies = 0;
  vi.spyOn(projectService, "documentsDir").mockResolvedValue("/docs");
  vi.spyOn(projectService, "create").mockImplementation(async (_parent, _name, files) => {
    const dir = `/copy-${++copies}`;
    for (const { path, contents } of files) disk.set(`${dir}/${path}`, contents);
    return dir;
  });
  vi.spyOn(projectService, "readText").mockImplementation(
    async (dir, path) => disk.get(`${dir}/${path}`) ?? Promise.reject(new Error("gone")),
  );
  await openGuide(projects);
  projects.open.mockClear();
});

const edit = () => disk.set("/copy-1/sections/math.tex", "Mine.");

test.each([
  ["untouched", () => {}, null, ["/copy-1"]],
  ["deleted", () => disk.clear(), null, ["/copy-2"]],
  ["edited", edit, "Open Your Copy", ["/copy-1"]],
  ["edited", edit, "Cancel", []],
  ["short of a file", () => disk.delete("/copy-1/refs.bib"), "Create a Fresh Copy", ["/copy-2"]],
])("a copy that is %s (case %#)", async (_state, change, answer, opened) => {
  change();
  const opening = openGuide(projects);
  if (answer) (await vi.waitUntil(currentQuestion)).answer(answer);
  await opening;
  expect(projects.open.mock.calls.flat()).toEqual(opened);
});

test("a copy that can't be made is reported", async () => {
  disk.clear();
  vi.mocked(projectService.create).mockRejectedValue("/docs doesn't exist.");
  await openGuide(projects);
  expect(projects.report).toHaveBeenCalledWith("Couldn't create the guide: /docs doesn't exist.");
});
