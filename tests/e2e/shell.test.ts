import { createHash, randomBytes } from "node:crypto";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { expect } from "vitest";
import type { Desktop } from "./harness/desktop";
import type { Orvu } from "./harness/orvu";
import { EXECUTABLE } from "./harness/paths";
import { isRunning, processTree } from "./harness/processes";
import { test } from "./harness/test";

const failureOf = (call: Promise<unknown>) => call.catch((failure: unknown) => failure);

/** Starts a call that waits for a native dialog, without keeping the driver busy. */
async function beginCall(orvu: Orvu, name: string, args: object) {
  await orvu.browser.execute(
    (url, body) => {
      const pending = fetch(url, { method: "POST", body }).then((response) => response.json());
      Object.assign(window, { pending });
    },
    `ipc://localhost/${encodeURIComponent(name)}`,
    JSON.stringify(args),
  );
  return () => orvu.browser.execute("return pending");
}

/** Where the window lies once the window manager has stopped moving it, as it does to raise one. */
async function restingBounds(desktop: Desktop, id: string) {
  let last = "";
  const isResting = async () => {
    const now = JSON.stringify(await desktop.bounds(id));
    const resting = now === last;
    last = now;
    return resting;
  };
  await expect.poll(isResting, { interval: 100 }).toBe(true);
  return JSON.parse(last) as unknown;
}

test("one instance runs; its window and storage survive a restart", async ({ start, desktop }) => {
  const first = await start({ project: { "notes.txt": "" } });
  const window = await first.windowId();
  expect(await first.call("startup_project")).toBe(first.project);
  expect(await desktop.bounds(window)).toMatchObject({ width: 1440, height: 900 });

  // A second launch only raises the first: its folder opens nothing.
  const other = desktop.home.write({ "other.tex": "" }, "other");
  await desktop.xdotool("windowminimize", "--sync", window);
  expect(await desktop.spawn(EXECUTABLE, [other]).exited).toBe(0);
  await expect.poll(async () => Number(await desktop.xdotool("getactivewindow"))).toBe(+window);
  expect(await desktop.windows()).toHaveLength(1);

  await first.resize(900, 700);
  await first.browser.execute(() => localStorage.setItem("kept", "yes"));
  const bounds = await restingBounds(desktop, window);
  expect(await first.quit()).toBe(0);

  const second = await start();
  expect(await second.call("startup_project")).toBeNull();
  const restored = await second.windowId();
  await expect.poll(() => desktop.bounds(restored)).toEqual(bounds);
  expect(await second.browser.execute(() => localStorage.getItem("kept"))).toBe("yes");
});

test("without a session bus Orvu starts all the same", async ({ start }) => {
  const orvu = await start({
    project: { "main.tex": "\\documentclass{article}\n" },
    env: { DBUS_SESSION_BUS_ADDRESS: "unix:path=/nonexistent/bus" },
  });
  expect(await orvu.call("open_project", { path: orvu.project })).toMatchObject({
    root: "main.tex",
  });
  expect(await orvu.quit()).toBe(0);
});

test("quitting ends every program that Orvu started", async ({ start }) => {
  const paper = "\\documentclass{article}\n\\begin{document}\nHello.\n\\end{document}\n";
  const orvu = await start({ project: { "main.tex": paper } });
  await orvu.find("section[aria-label=Preview] canvas");
  const started = processTree(orvu.process.pid);
  expect(await orvu.quit()).toBe(0);
  await expect.poll(() => started.filter(isRunning)).toEqual([]);
});

test("a page holds back closing and quitting for as long as it lives", async ({
  start,
  desktop,
}) => {
  const orvu = await start({ project: {} });
  const requests = ["window://close-requested", "app://quit-requested"];
  for (const event of requests) await orvu.call("plugin:event|listen", { event });
  // Kept from the interface, which has nothing to save and would agree at once.
  await orvu.browser.execute(() =>
    addEventListener(
      "orvu:event",
      (event) => {
        event.stopImmediatePropagation();
        document.body.append((event as CustomEvent<{ event: string }>).detail.event);
      },
      { capture: true },
    ),
  );

  await desktop.close(await orvu.windowId());
  process.kill(orvu.process.pid, "SIGTERM");
  for (const event of requests) await orvu.waitForText(event);

  await orvu.process.stop("SIGTERM");
  expect(await orvu.process.exited).toBe(0);
});

test("the research window goes with the main one, and tells it when it closes", async ({
  start,
  desktop,
}) => {
  const orvu = await start({ project: {} });
  await orvu.call("plugin:event|listen", { event: "research://returned" });
  const popOut = (project = orvu.project) =>
    orvu.call("research_pop_out", { project, title: "Paper" });
  // A folder that is no space is refused as every research command refuses it, with no window.
  const missing = join(orvu.project, "gone");
  const refused = await failureOf(popOut(missing));
  expect(refused).toEqual(await failureOf(orvu.call("research_load", { project: missing })));
  expect(await desktop.windows()).toHaveLength(1);
  await popOut();
  await desktop.window(/^Research/);
  // Once the window is open, asking again only brings it forward, whatever the folder.
  expect(await popOut(missing)).toBeNull();
  await orvu.call("research_close_window");
  await expect.poll(() => orvu.events("research://returned")).toHaveLength(1);
  // The window manager forgets the closed window a moment after the page hears of it.
  await expect.poll(() => desktop.windows()).toHaveLength(1);

  await popOut();
  await desktop.window(/^Research/);
  // The research window would keep Orvu running if it outlived the main one.
  expect(await orvu.quit()).toBe(0);
});

test("text, bytes, failures and events cross the bridge intact", async ({ start, desktop }) => {
  const figure = randomBytes(30_000_000);
  const project = desktop.home.write({ "plot.pdf": figure }, "é 100%");
  const orvu = await start({ project: {} });

  const contents = "\uFEFFone\r\n🙂 </script> \u0000\u2028";
  await orvu.call("write_text", { project, path: "a.tex", contents });
  expect(await orvu.call("read_text", { project, path: "a.tex" })).toBe(contents);

  // The figure goes to the page and straight back under a name that needs encoding.
  const [digest, imported] = await orvu.browser.execute(
    async (project, body) => {
      const response = await fetch("ipc://localhost/read_figure", { method: "POST", body });
      const bytes = new Uint8Array(await response.arrayBuffer());
      const headers = {
        "Content-Type": "application/octet-stream",
        "x-orvu-project": encodeURIComponent(project),
        "x-orvu-folder": encodeURIComponent("in/ü"),
        "x-orvu-name": encodeURIComponent("é 100%.bin"),
      };
      const back = await fetch("ipc://localhost/files_import", {
        method: "POST",
        headers,
        body: bytes,
      });
      const hash = await crypto.subtle.digest("SHA-256", bytes);
      return [[...new Uint8Array(hash)], (await back.json()) as string] as const;
    },
    project,
    JSON.stringify({ project, path: "plot.pdf" }),
  );
  const expected = [...createHash("sha256").update(figure).digest()];
  expect(digest).toEqual(expected);
  expect(imported).toBe("in/ü/é 100%.bin");
  const stored = readFileSync(join(project, imported));
  expect([...createHash("sha256").update(stored).digest()]).toEqual(expected);

  expect(await failureOf(orvu.call("Read_text"))).toBe("Command Read_text not found");
  expect(await failureOf(orvu.callWithBytes("read_text", figure.subarray(0, 9)))).toContain(
    "the IPC call used a bytes payload",
  );

  await orvu.call("plugin:event|emit", { event: "note", payload: 1 });
  await orvu.call("plugin:event|emit_to", { target: "research", event: "note", payload: 2 });
  await orvu.call("plugin:event|emit_to", { target: "main", event: "note", payload: "'\"\n" });
  await expect.poll(() => orvu.events("note")).toEqual([1, "'\"\n"]);

  await orvu.call("plugin:clipboard|write_text", { text: "∑ copied" });
  expect(await desktop.clipboard()).toBe("∑ copied");
});

test("a page can neither leave the interface nor reach beyond it", async ({ start, desktop }) => {
  const orvu = await start({ project: {} });
  await orvu.browser.execute(() => {
    document.body.insertAdjacentHTML(
      "beforeend",
      `<div id="links" style="position: fixed; top: 0; z-index: 9999">
        <a href="file:///etc/passwd">local</a> <a href="index.html">again</a>
        <a href="https://example.org/a" target="_blank">web</a></div>`,
    );
  });
  for (const link of ["local", "again", "web"]) await orvu.click(link);
  await expect.poll(() => desktop.home.openedUrls()).toEqual(["https://example.org/a"]);
  expect(await orvu.count("#links")).toBe(1);

  const refusals = [
    ["plugin:opener|open_url", { url: "file:///etc" }, "Not allowed to open url file:///etc"],
    ["plugin:window|minimize", {}, "Command plugin:window|minimize not allowed by ACL"],
    ["plugin:drop|read", { path: "/etc/passwd" }, "/etc/passwd was not dropped on this window."],
  ] as const;
  for (const [name, args, text] of refusals) {
    expect(await failureOf(orvu.call(name, args))).toBe(text);
  }

  const ranInline = await orvu.browser.execute(() => {
    const script = Object.assign(document.createElement("script"), { text: "window.ran = true" });
    document.head.append(script);
    return "ran" in window;
  });
  expect(ranInline).toBe(false);
});

test("native dialogs answer the page", async ({ start, desktop }) => {
  const orvu = await start({ project: {} });
  const folder = desktop.home.write({ "a.PDF": "" }, "picked");
  const filters = [{ name: "PDF", extensions: ["pdf"] }];

  const picks = [
    ["plugin:dialog|open", { directory: true }, folder, [folder]],
    ["plugin:dialog|open", { filters }, join(folder, "a.PDF"), [join(folder, "a.PDF")]],
    ["plugin:dialog|save", { defaultPath: "x.pdf" }, join(folder, "b.pdf"), join(folder, "b.pdf")],
  ] as const;
  for (const [name, options, path, expected] of picks) {
    const answer = await beginCall(orvu, name, { title: "Pick", ...options });
    await desktop.pickPath("Pick", path);
    expect(await answer()).toEqual(expected);
  }

  const question = { title: "Ask", message: "Save?", buttons: ["Save", "Discard", "Cancel"] };
  const choices = { Save: ["Return"], Discard: ["Left", "Return"], Cancel: ["Escape"] };
  for (const [button, keys] of Object.entries(choices)) {
    const answer = await beginCall(orvu, "plugin:dialog|message", question);
    await desktop.answerDialog("Ask", ...keys);
    expect(await answer()).toBe(button);
  }
});

test("files dropped from another program arrive as files", async ({ start, desktop }) => {
  const orvu = await start({ project: {} });
  const folder = desktop.home.write({ "é 100%.png": "picture", "b.tex": "text" }, "outside");
  await orvu.browser.execute(() => {
    const zone = Object.assign(document.createElement("div"), { id: "zone" });
    zone.style.cssText = "position: fixed; inset: 0; z-index: 9999";
    zone.ondragover = (event) => !event.dataTransfer?.types.includes("Files");
    zone.ondrop = async (event) => {
      event.stopPropagation();
      for (const file of [...(event.dataTransfer?.files ?? [])]) {
        zone.append(`${file.name}=${await file.text()};`);
      }
    };
    document.body.append(zone);
  });
  await orvu.dropFiles([join(folder, "é 100%.png"), join(folder, "b.tex")], "#zone");
  await orvu.waitForText("é 100%.png=picture;b.tex=text;", "#zone");
});
