import { describe, expect, it, vi } from "vitest";
import type { LanguageServerService } from "@/bridge/language-server";
import type { Buffers } from "../buffers.svelte";
import { fileAddress, pathOfAddress } from "./addresses";
import { openChannel } from "./channel";
import { LanguageClient, SERVER_SETTINGS } from "./client";
import { completionItems } from "./completion-items";
import { CLOSED, Connection } from "./connection";
import { ProjectServer } from "./project-server";

/** The core's side: generations, and what the page sent to each. */
function fakeCore() {
  let generation = 0;
  const messages: ((generation: number, text: string) => void)[] = [];
  const exits: ((generation: number) => void)[] = [];
  const sent: unknown[] = [];
  const service = {
    start: vi.fn(async () => ++generation),
    send: vi.fn(async (_: number, text: string) => {
      sent.push(JSON.parse(text));
      return null;
    }),
    stop: vi.fn(async () => null),
    onMessage: (handler: (generation: number, text: string) => void) => {
      messages.push(handler);
      return () => void messages.splice(messages.indexOf(handler), 1);
    },
    onExit: (handler: (generation: number) => void) => {
      exits.push(handler);
      return () => void exits.splice(exits.indexOf(handler), 1);
    },
  } satisfies LanguageServerService;
  return {
    service,
    sent,
    say: (from: number, message: unknown) =>
      messages.forEach((handler) => handler(from, JSON.stringify(message))),
    exit: (from: number) => exits.forEach((handler) => handler(from)),
  };
}

describe("the channel", () => {
  it("hears only its own server, and an old project's stop spares the new server", async () => {
    const core = fakeCore();
    const old = await openChannel(core.service, "/old");
    const heard: string[] = [];
    old.subscribe((text) => heard.push(text));
    const fresh = await openChannel(core.service, "/new");
    core.say(1, "old");
    core.say(2, "new");
    await old.stop();
    expect(core.service.stop).not.toHaveBeenCalled();
    expect(heard).toEqual(['"old"']);
    await fresh.stop();
    expect(core.service.stop).toHaveBeenCalledOnce();
  });

  it("hands the core one message at a time, in the order they were sent", async () => {
    const core = fakeCore();
    const channel = await openChannel(core.service, "/p");
    let answer = () => {};
    core.service.send.mockImplementationOnce(
      (_, text) =>
        new Promise((resolve) => {
          core.sent.push(JSON.parse(text));
          answer = () => resolve(null);
        }),
    );
    const edit = channel.send('"edit"');
    const request = channel.send('"request"');
    await vi.waitFor(() => expect(core.sent).toEqual(["edit"]));
    answer();
    await Promise.all([edit, request]);
    expect(core.sent).toEqual(["edit", "request"]);
  });
});

describe("the connection", () => {
  it("matches answers by number, answers the server's requests and fails when the server dies", async () => {
    const core = fakeCore();
    const connection = new Connection(await openChannel(core.service, "/p"));
    connection.onRequest("workspace/configuration", () => {
      throw new Error("broken");
    });
    const first = connection.request("a", {});
    const second = connection.request("b", {});
    await Promise.resolve();
    core.say(1, { jsonrpc: "2.0", id: "1", result: "string id" });
    core.say(1, { jsonrpc: "2.0", id: 9, result: "not pending" });
    core.say(1, { jsonrpc: "2.0", id: 1, result: "one" });
    core.say(1, { jsonrpc: "2.0", id: 7, method: "unknown/request" });
    core.say(1, { jsonrpc: "2.0", id: 8, method: "workspace/configuration" });
    await expect(first).resolves.toBe("one");
    await vi.waitFor(() => expect(core.sent).toHaveLength(4));
    expect(core.sent).toContainEqual({ jsonrpc: "2.0", id: 7, result: null });
    expect(core.sent).toContainEqual({
      jsonrpc: "2.0",
      id: 8,
      error: { code: -32603, message: "broken" },
    });

    core.exit(1);
    await expect(second).rejects.toThrow(CLOSED);
    await expect(connection.request("shutdown", null)).rejects.toThrow(CLOSED);
  });

  it("fails a request whose server dies while the request is still being sent", async () => {
    const core = fakeCore();
    const connection = new Connection(await openChannel(core.service, "/p"));
    let answer = () => {};
    core.service.send.mockImplementationOnce(
      () => new Promise((resolve) => (answer = () => resolve(null))),
    );
    const request = connection.request("a", {});
    await vi.waitFor(() => expect(core.service.send).toHaveBeenCalledOnce());
    core.exit(1);
    // A turn of the event loop, in which a rejection that nobody holds counts as unhandled.
    await new Promise((resolve) => setTimeout(resolve));
    answer();
    await expect(request).rejects.toThrow(CLOSED);
  });
});

describe("the project's server", () => {
  it("stops a server that was still starting when the project closed", async () => {
    const core = fakeCore();
    const buffers = { all: [], text: () => null, observe: () => () => undefined };
    const server = new ProjectServer(buffers as unknown as Buffers);
    const started = server.start(core.service, "/p", "p");
    await vi.waitFor(() => expect(core.sent).toHaveLength(1));
    await server.stop();
    core.say(1, { jsonrpc: "2.0", id: 1, result: {} });
    await vi.waitFor(() =>
      expect(core.sent).toContainEqual(expect.objectContaining({ id: 2, method: "shutdown" })),
    );
    core.say(1, { jsonrpc: "2.0", id: 2, result: null });
    await started;
    expect(server.running).toBe(false);
    expect(core.service.stop).toHaveBeenCalledOnce();
  });

  it("starts a server that died again with the open texts, three times, then does without", async () => {
    const core = fakeCore();
    const buffers = {
      all: [{ path: "main.tex", current: "\\label{kept}" }],
      text: () => null,
      observe: () => () => undefined,
    };
    const endings: string[] = [];
    const server = new ProjectServer(buffers as unknown as Buffers, (ending) =>
      endings.push(ending),
    );
    const initialized = async (generation: number, started = server) => {
      await vi.waitFor(() => expect(core.service.start).toHaveBeenCalledTimes(generation));
      const initialize = () =>
        core.sent.findLast((message) => (message as { method?: string }).method === "initialize");
      await vi.waitFor(() => expect(initialize()).toBeDefined());
      core.say(generation, { jsonrpc: "2.0", id: (initialize() as { id: number }).id, result: {} });
      await vi.waitFor(() => expect(started.running).toBe(true));
    };
    void server.start(core.service, "/p", "p");
    await initialized(1);
    for (const generation of [2, 3, 4]) {
      core.sent.length = 0;
      core.exit(generation - 1);
      await initialized(generation);
      await vi.waitFor(() =>
        expect(core.sent).toContainEqual(
          expect.objectContaining({
            method: "textDocument/didOpen",
            params: expect.objectContaining({
              textDocument: expect.objectContaining({ text: "\\label{kept}" }),
            }),
          }),
        ),
      );
    }
    core.exit(4);
    await vi.waitFor(() =>
      expect(endings).toEqual(["restarted", "restarted", "restarted", "given up"]),
    );
    expect(server.running).toBe(false);
    expect(core.service.start).toHaveBeenCalledTimes(4);

    // A server that the program stops on purpose is not started again.
    const closing = new ProjectServer(buffers as unknown as Buffers, (ending) =>
      endings.push(ending),
    );
    void closing.start(core.service, "/p", "p");
    await initialized(5, closing);
    void closing.stop();
    core.exit(5);
    expect(endings).toHaveLength(4);
  });

  it("asks nothing before the texts that an earlier flush is still sending", async () => {
    vi.useFakeTimers();
    try {
      const core = fakeCore();
      const texts: Record<string, string> = { "a.tex": "\\label{fresh}", "b.tex": "\\ref{" };
      let edited: (buffer: { path: string }) => void = () => undefined;
      const buffers = {
        all: [],
        text: (path: string) => texts[path] ?? null,
        observe: (handlers: { edited: typeof edited }) => {
          edited = handlers.edited;
          return () => undefined;
        },
      };
      const server = new ProjectServer(buffers as unknown as Buffers);
      const started = server.start(core.service, "/p", "p");
      await vi.waitFor(() => expect(core.sent).toHaveLength(1));
      core.say(1, { jsonrpc: "2.0", id: 1, result: {} });
      await started;

      // The core takes its time over the first text, while the user asks for completion.
      let release = () => {};
      const send = core.service.send.getMockImplementation()!;
      core.service.send.mockImplementationOnce(async (generation, text) => {
        await new Promise<void>((resolve) => (release = resolve));
        return send(generation, text);
      });
      edited({ path: "a.tex" });
      edited({ path: "b.tex" });
      await vi.advanceTimersByTimeAsync(200);
      const items = server.complete("b.tex", { line: 0, character: 5 }, "");
      await vi.advanceTimersByTimeAsync(0);
      release();
      await vi.waitFor(() =>
        expect(core.sent).toContainEqual(
          expect.objectContaining({ method: "textDocument/completion" }),
        ),
      );
      const methods = core.sent.slice(2).map((message) => (message as { method: string }).method);
      expect(methods).toEqual([
        "textDocument/didOpen",
        "textDocument/didOpen",
        "textDocument/completion",
      ]);
      core.say(1, { jsonrpc: "2.0", id: 2, result: [] });
      await expect(items).resolves.toEqual([]);
    } finally {
      vi.useRealTimers();
    }
  });
});

describe("the client", () => {
  it("answers the configuration by section and jumps only inside the project", async () => {
    const core = fakeCore();
    const connection = new Connection(await openChannel(core.service, "/p"));
    const client = new LanguageClient(connection, "/home/a/my thèse");
    const started = client.start("my thèse");
    await vi.waitFor(() => expect(core.sent).toHaveLength(1));
    expect(core.sent[0]).toMatchObject({ params: { rootUri: "file:///home/a/my%20th%C3%A8se" } });
    core.say(1, {
      jsonrpc: "2.0",
      id: 5,
      method: "workspace/configuration",
      params: { items: [{ section: "texlab" }, {}, { section: "latex" }] },
    });
    core.say(1, { jsonrpc: "2.0", id: 1, result: {} });
    await started;
    await vi.waitFor(() => expect(core.sent).toHaveLength(3));
    expect(core.sent).toContainEqual({
      jsonrpc: "2.0",
      id: 5,
      result: [SERVER_SETTINGS, { texlab: SERVER_SETTINGS }, null],
    });

    const jump = async (uri: string) => {
      const before = core.sent.length;
      const answer = client.definition("main.tex", { line: 0, character: 5 });
      await vi.waitFor(() => expect(core.sent).toHaveLength(before + 1));
      const { id } = core.sent.at(-1) as { id: number };
      core.say(1, {
        jsonrpc: "2.0",
        id,
        result: [{ targetUri: uri, targetSelectionRange: { start: { line: 3, character: 0 } } }],
      });
      return answer;
    };
    await expect(jump("file:///home/a/my%20th%C3%A8se/ch/one.tex")).resolves.toEqual({
      path: "ch/one.tex",
      line: 4,
    });
    await expect(jump("file:///home/a/elsewhere.tex")).resolves.toBeNull();
  });

  it("tells the server to exit also when it refused to shut down", async () => {
    const core = fakeCore();
    const connection = new Connection(await openChannel(core.service, "/p"));
    const stopped = new LanguageClient(connection, "/p").shutdown();
    await vi.waitFor(() => expect(core.sent).toHaveLength(1));
    core.say(1, { jsonrpc: "2.0", id: 1, error: { code: -32600, message: "not now" } });
    await stopped;
    expect(core.sent.at(-1)).toEqual({ jsonrpc: "2.0", method: "exit", params: null });
    expect(connection.closed).toBe(true);
  });
});

it("writes and reads file addresses", () => {
  expect(fileAddress("/a b/", "x y/é\\z.tex")).toBe("file:///a%20b/x%20y/%C3%A9%5Cz.tex");
  expect(pathOfAddress("/a b", "file:///a%20b/x%20y/%C3%A9%5Cz.tex")).toBe("x y/é\\z.tex");
  expect(pathOfAddress("/a b", "file:///a%20bc/x.tex")).toBeNull();
});

it("gives items the kind of their place, and drops one that repeats what is typed", () => {
  const items = [
    { label: "fig:a" },
    { label: "\\section", kind: 2 },
    {
      label: "x",
      kind: 99,
      textEdit: {
        newText: "y",
        range: { start: { line: 0, character: 1 }, end: { line: 0, character: 2 } },
      },
    },
  ];
  expect(completionItems(items, "\\ref{")).toMatchObject([
    { label: "fig:a", kind: "label", insert: "fig:a" },
    { label: "\\section", kind: "command" },
    { label: "x", kind: "label", insert: "y", range: { start: { character: 1 } } },
  ]);
  expect(completionItems({ items: [{ label: "section" }, { label: "sec" }] }, "\\sec")).toEqual([
    { label: "section", kind: "command", insert: "section" },
  ]);
});
