import { readFileSync } from "node:fs";
import { join } from "node:path";
import { remote, type Browser } from "webdriverio";
import type { Child } from "./child";
import type { Desktop } from "./desktop";
import type { Files } from "./home";
import * as inPage from "./in-page";
import { chordKeys, textKeys } from "./keys";
import { EXECUTABLE } from "./paths";
import { freePort, waitForPort } from "./ports";
import { waitFor } from "./wait";

export interface StartOptions {
  /**
   * The files of a project to make and open, or the folder of one that exists. Without it a first
   * start builds the guide; with no files it shows the start screen.
   */
  project?: Files | string;
  args?: string[];
  env?: NodeJS.ProcessEnv;
  /** Another build of the program, or a copy of one. */
  executable?: string;
}

/** The real program, running on a desktop and driven as a person would. */
export class Orvu {
  private constructor(
    readonly desktop: Desktop,
    readonly process: Child,
    /** WebdriverIO's own interface, for whatever the methods here do not cover. */
    readonly browser: Browser,
    /** The folder that the program was started on; empty without one. */
    readonly project: string,
    private readonly inspectorPort: number,
    private readonly driver: Child,
  ) {}

  static async start(desktop: Desktop, options: StartOptions = {}): Promise<Orvu> {
    const { project = "", args = [], env, executable = EXECUTABLE } = options;
    const folder = typeof project === "string" ? project : desktop.home.write(project, "paper");
    const port = await freePort();
    const program = desktop.spawn(executable, ["--automation", folder, ...args].filter(Boolean), {
      WEBKIT_INSPECTOR_SERVER: `127.0.0.1:${port}`,
      ...env,
    });
    return Orvu.attach(desktop, program, folder, port);
  }

  /** Drives the program anew after it has started itself again in the same process. */
  async reconnect(): Promise<Orvu> {
    await this.browser.deleteSession().catch(() => {
      // The program that the session belonged to is gone.
    });
    return Orvu.attach(this.desktop, this.process, this.project, this.inspectorPort);
  }

  private static async attach(
    desktop: Desktop,
    program: Child,
    folder: string,
    port: number,
  ): Promise<Orvu> {
    await waitForPort(port, "Orvu");
    const { browser, driver } = await connectDriver(desktop, port);
    const orvu = new Orvu(desktop, program, browser, folder, port, driver);
    await orvu.find("#app:not(:empty)");
    await orvu.browser.execute(inPage.recordEvents);
    return orvu;
  }

  /** Runs a command through the page. Bytes come back as a `Buffer`; a failure value is thrown. */
  call<Answer = unknown>(name: string, args: object = {}): Promise<Answer> {
    return this.send(name, JSON.stringify(args), { "Content-Type": "application/json" });
  }

  callWithBytes<Answer = unknown>(
    name: string,
    bytes: Uint8Array,
    headers: Record<string, string> = {},
  ): Promise<Answer> {
    const encoded = Object.entries(headers).map(
      ([header, value]) => [header, encodeURIComponent(value)] as const,
    );
    const type = { "Content-Type": "application/octet-stream" };
    return this.send(name, [...bytes], { ...type, ...Object.fromEntries(encoded) });
  }

  /** The payloads of the events of this name that the page has had since the start. */
  async events<Payload = unknown>(name: string): Promise<Payload[]> {
    const all = await this.browser.execute<{ event: string; payload: Payload }[], []>(
      "return recordedEvents",
    );
    return all.filter(({ event }) => event === name).map(({ payload }) => payload);
  }

  /** Waits for an element that matches a CSS selector. */
  async find(selector: string): Promise<WebdriverIO.Element> {
    await waitFor(selector, () => this.count(selector));
    return this.browser.$(selector).getElement();
  }

  /** Clicks what matches a CSS selector, found again when it was drawn anew before the click. */
  async clickOn(selector: string): Promise<void> {
    await waitFor(`a click on ${selector}`, async () => {
      await (await this.find(selector)).click();
      return true;
    });
  }

  count(selector: string): Promise<number> {
    return this.browser.execute((all) => document.querySelectorAll(all).length, selector);
  }

  /** Opens the command palette and types `query`. A chord pressed before the window has started
   * listening is lost, so it is pressed again while the palette hasn't shown. */
  async searchPalette(query: string): Promise<void> {
    const field = '[placeholder="Search actions, sections and files"]';
    await waitFor("the command palette", async () => {
      if ((await this.count(field)) === 0) await this.press("Ctrl+K");
      return waitFor("the palette to open", () => this.count(field), 3000).catch(() => false);
    });
    await this.type(query);
  }

  /** Runs the palette's row for `query` once that row is the chosen one; `row` is a part of its
   * text, the query itself when not given (matched without regard to case). */
  async runFromPalette(query: string, row = query): Promise<void> {
    await this.searchPalette(query);
    const chosen = "[role=listbox] [role=option][aria-selected=true]";
    await waitFor(`"${row}" chosen in the palette`, async () =>
      (await this.text(chosen)).toLowerCase().includes(row.toLowerCase()),
    );
    await this.press("Enter");
  }

  /** Waits for the enabled control whose text, label, title or placeholder is exactly `label`. */
  async control(label: string): Promise<WebdriverIO.Element> {
    const found = await waitFor(`the control "${label}"`, () =>
      this.browser.execute(inPage.findControl, label),
    );
    return this.browser.$(found).getElement();
  }

  async click(label: string): Promise<void> {
    await (await this.control(label)).click();
  }

  /**
   * Clicks a control that closes the window it is in. The click comes once the call has answered,
   * or the driver would lose the window while it waits for the answer.
   */
  async clickClosing(label: string): Promise<void> {
    const control = await this.control(label);
    await this.browser.execute(
      (target: HTMLElement) => {
        setTimeout(() => target.click(), 0);
      },
      control as unknown as HTMLElement,
    );
  }

  /** Replaces the text of the field with this label. */
  async fill(label: string, text: string): Promise<void> {
    await this.click(label);
    await this.press("Ctrl+A", "Backspace");
    await this.type(text);
  }

  /** Types into whatever has the focus. */
  async type(text: string): Promise<void> {
    await this.strike(textKeys(text).map((key) => [key]));
  }

  /** Presses chords such as "Ctrl+Shift+P", "Enter" or "Ctrl+=", one after another. */
  async press(...chords: string[]): Promise<void> {
    await this.strike(chords.map(chordKeys));
  }

  /** The text shown by all elements that match. */
  text(selector = "body"): Promise<string> {
    return this.browser.execute(inPage.visibleText, selector);
  }

  async waitForText(text: string, selector = "body", timeout?: number): Promise<void> {
    const isShown = async () => (await this.text(selector)).includes(text);
    await waitFor(`"${text}" in ${selector}`, isShown, timeout);
  }

  /** A file of the project, as it is on disk now. */
  read(path: string): string {
    return readFileSync(join(this.project, path), "utf8");
  }

  async changeSettings(changes: object): Promise<void> {
    await this.browser.execute(inPage.storeSettings, changes);
  }

  setTheme(theme: "light" | "dark"): Promise<void> {
    return this.changeSettings({ theme });
  }

  /**
   * Clicks the outline's row for section `number` (from 1), scrolling the outline to it first:
   * the outline draws only the rows near its view.
   */
  async clickSection(number: number): Promise<void> {
    const row = `[aria-label=Outline] li[aria-posinset="${number}"] button`;
    await waitFor(`the outline's row ${number}`, () =>
      this.browser.execute(
        (index: number, selector: string) => {
          const list = document.querySelector<HTMLElement>("[aria-label=Outline]");
          const count = Number(list?.querySelector("li")?.getAttribute("aria-setsize") ?? 0);
          const scroller = list?.parentElement;
          if (!list || !scroller || count === 0) return false;
          scroller.scrollTop = (list.offsetHeight * index) / count;
          return document.querySelector(selector) !== null;
        },
        number - 1,
        row,
      ),
    );
    await (await this.find(row)).click();
  }

  async resize(width: number, height: number): Promise<void> {
    await this.desktop.xdotool("windowsize", await this.windowId(), width, height);
    await waitFor(`a width of ${width}`, () =>
      this.browser.execute((wanted) => innerWidth === wanted, width),
    );
  }

  /** Drops files from another program on the middle of an element. */
  async dropFiles(paths: string[], selector = "body"): Promise<void> {
    const element = await this.find(selector);
    const box = await this.browser.getElementRect(element.elementId);
    const window = await this.desktop.bounds(await this.windowId());
    await this.desktop.dropFiles(paths, {
      x: Math.round(window.x + box.x + box.width / 2),
      y: Math.round(window.y + box.y + box.height / 2),
    });
  }

  /** Saves a picture of the window as build/screenshots/NAME.png and answers that path. */
  async screenshot(name: string): Promise<string> {
    await this.browser.execute(inPage.settled);
    return this.desktop.screenshot(name, await this.windowId());
  }

  /** Pictures of the window in the light and dark themes, 1440 and 720 pixels wide. */
  async screenshots(name: string): Promise<void> {
    for (const theme of ["light", "dark"] as const) {
      await this.setTheme(theme);
      for (const width of [1440, 720]) {
        await this.resize(width, 900);
        await this.screenshot(`${name}-${theme}-${width}`);
      }
    }
    await this.resize(1440, 900);
  }

  /** Waits for the window with this label and directs the other methods at it. */
  async switchTo(label: "main" | "research"): Promise<void> {
    await waitFor(`the ${label} window`, async () => {
      for (const handle of await this.browser.getWindowHandles()) {
        await this.browser.switchToWindow(handle);
        if ((await this.browser.execute("return __ORVU_WINDOW__")) === label) return true;
      }
      return false;
    });
    await this.browser.execute(inPage.recordEvents);
  }

  /** The native window of the current page, for the methods of `Desktop`. */
  async windowId(): Promise<string> {
    const isMain = (await this.browser.execute("return __ORVU_WINDOW__")) === "main";
    const windows = await this.desktop.windows();
    return isMain ? windows[0].id : this.desktop.window(/^Research/);
  }

  /** Quits without asking about unsaved text, and answers the exit code. */
  async quit(): Promise<number | null> {
    // Sent late, or the program would end before the driver has its answer.
    await this.browser.execute(() => {
      setTimeout(() => void fetch("ipc://localhost/quit_app", { method: "POST", body: "{}" }), 50);
    });
    return this.process.exited;
  }

  /** Ends the program at once, as a crash or the kernel's out-of-memory killer would, and the
   * driver that was attached to it. Its children are left to the program's own guard. */
  async kill(): Promise<void> {
    process.kill(this.process.pid, "SIGKILL");
    await this.process.exited;
    await this.driver.stop();
  }

  /** The exceptions and rejections that no page has caught. */
  pageErrors(): string[] {
    return this.process.output.split("\n").filter((line) => line.includes("CONSOLE JS ERROR"));
  }

  private async send<Answer>(
    name: string,
    body: string | number[],
    headers: Record<string, string>,
  ): Promise<Answer> {
    const sent = await this.browser.execute(inPage.sendCommand, name, body, headers);
    const outcome = JSON.parse(sent) as inPage.Outcome;
    if ("failure" in outcome) throw outcome.failure;
    return ("bytes" in outcome ? Buffer.from(outcome.bytes) : outcome.answer) as Answer;
  }

  private async strike(chords: string[][]): Promise<void> {
    const keyboard = this.browser.action("key");
    for (const keys of chords) {
      for (const key of keys) keyboard.down(key);
      for (const key of keys.toReversed()) keyboard.up(key);
    }
    if (chords.length > 0) await keyboard.perform();
  }
}

/** Attaches a driver to the running program, which leaves its process and exit code to us. */
async function connectDriver(
  desktop: Desktop,
  programPort: number,
): Promise<{ browser: Browser; driver: Child }> {
  const port = await freePort();
  const driver = desktop.spawn("WebKitWebDriver", [
    `--port=${port}`,
    `--target=127.0.0.1:${programPort}`,
  ]);
  await waitForPort(port, "WebKitWebDriver");
  const capabilities = {
    "webkitgtk:browserOptions": { binary: EXECUTABLE },
    "wdio:enforceWebDriverClassic": true,
    timeouts: { script: 170_000, pageLoad: 60_000, implicit: 0 },
  };
  const connection = { hostname: "127.0.0.1", port, connectionRetryCount: 0 };
  return { browser: await remote({ ...connection, capabilities, logLevel: "silent" }), driver };
}
