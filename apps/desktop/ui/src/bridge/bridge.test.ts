// @vitest-environment jsdom
import { afterEach, expect, test, vi } from "vitest";
import { buildService, type CompileRequest } from "./build";
import { call, callWithBytes } from "./call";
import { listenDuring } from "./events";
import { failureText, gitFailure, isNotFound, syncFailure } from "./failure";
import { watchProject } from "./watch";

afterEach(() => vi.unstubAllGlobals());

function answerWith(value: unknown, status = 200) {
  const fetch = vi.fn(async (_url: string, _request: RequestInit) =>
    Response.json(value, { status }),
  );
  vi.stubGlobal("fetch", fetch);
  return fetch;
}

test("header values are percent-encoded, and absent ones are not sent", async () => {
  const fetch = answerWith("ok");
  await callWithBytes("import", Uint8Array.of(1), { name: "é 100%/a.png", note: undefined });
  expect(fetch.mock.calls[0][1].headers).toEqual({
    "Content-Type": "application/octet-stream",
    name: "%C3%A9%20100%25%2Fa.png",
  });
});

test("a call rejects with the core's failure value as it is", async () => {
  const failure = { kind: "conflict", message: "Two versions differ.", files: ["a.tex"] };
  answerWith(failure, 400);
  await expect(call("git_pull")).rejects.toEqual(failure);
  expect(failureText(failure)).toBe("Two versions differ.");
});

test.each([
  ["a.tex: No such file or directory (os error 2)", true],
  ["a.tex: No space left on device (os error 28)", false],
  ["not found (os error 2).tex: Permission denied (os error 13)", false],
])("%s means a missing file: %s", (failure, missing) => {
  expect(isNotFound(failure)).toBe(missing);
});

test.each([
  [
    { kind: "conflict", message: "Both changed it.", files: ["a.tex", 3] },
    "conflict",
    ["a.tex", "3"],
  ],
  [{ kind: null, message: "No remote.", files: "a.tex" }, "failed", []],
  ["fatal: not a git repository", "failed", []],
  [new Error("Load failed"), "failed", []],
])("a Git failure %j becomes one of kind %s", (failure, kind, files) => {
  expect(gitFailure(failure)).toEqual({ kind, message: failureText(failure), files });
});

test.each([
  [{ kind: "rateLimited", message: "Wait.", retryAfter: 30 }, "rateLimited", 30],
  [{ kind: "network", message: "Offline.", retryAfter: "30" }, "network", null],
  ["The library is locked.", "other", null],
])("a Zotero failure %j becomes one of kind %s", (failure, kind, retryAfter) => {
  expect(syncFailure(failure)).toEqual({ kind, message: failureText(failure), retryAfter });
});

function deliver(event: string, payload: unknown) {
  dispatchEvent(new CustomEvent("orvu:event", { detail: { event, payload } }));
}

test("a build hears only its own project's phases, and only while it runs", async () => {
  const request: CompileRequest = {
    project: "/a",
    root: "main.tex",
    engine: "pdflatex",
    overlays: [],
  };
  vi.stubGlobal(
    "fetch",
    vi.fn(async () => {
      deliver("compile://phase", { project: "/b", phase: "references" });
      deliver("compile://phase", { project: "/a", phase: "references" });
      return Response.json({ status: "success" });
    }),
  );
  const phases = vi.fn();
  await buildService.compile(request, false, phases);
  deliver("compile://phase", { project: "/a", phase: "references" });
  expect(phases.mock.calls).toEqual([["references"]]);
});

test("a watch that can't start reports why and leaves no listener behind", async () => {
  answerWith("/p: Permission denied (os error 13)", 400);
  const changes = vi.fn();
  const failed = new Promise((resolve) => watchProject("/p", changes, resolve));
  expect(await failed).toBe("/p: Permission denied (os error 13)");
  deliver("project://changed", { project: "/p", changes: [], repository: false });
  expect(changes).not.toHaveBeenCalled();
});

test("a watch is stopped once, however often its end is asked for", async () => {
  const fetch = answerWith(null);
  const unwatch = watchProject("/p", vi.fn(), vi.fn());
  unwatch();
  unwatch();
  await vi.waitFor(() => expect(fetch).toHaveBeenCalledTimes(2));
  await new Promise((resolve) => setTimeout(resolve, 0));
  const commands = fetch.mock.calls.map(([url]) => url.split("/").pop());
  expect(commands).toEqual(["watch_start", "watch_stop"]);
});

test("progress is heard from before the work starts until it has failed", async () => {
  const heard = vi.fn();
  const work = listenDuring("progress", heard, async () => {
    deliver("progress", 1);
    deliver("other", 2);
    throw new Error("failed");
  });
  await expect(work).rejects.toThrow("failed");
  deliver("progress", 3);
  expect(heard.mock.calls).toEqual([[1]]);
});
