import { execFile } from "node:child_process";
import { existsSync, mkdirSync } from "node:fs";
import { join } from "node:path";
import { promisify } from "node:util";
import { Child } from "./child";
import { Home } from "./home";
import { BUILD, SCREENSHOTS } from "./paths";
import { waitFor } from "./wait";

export interface Point {
  x: number;
  y: number;
}

export interface Bounds extends Point {
  width: number;
  height: number;
}

/**
 * One user's desktop: a display, a window manager, a session bus and a home folder, shared with
 * no other test. Its methods work on native windows, which the web driver cannot reach.
 */
export class Desktop {
  readonly home = new Home();
  readonly env: NodeJS.ProcessEnv = {
    PATH: process.env.PATH,
    LANG: "C.UTF-8",
    NO_AT_BRIDGE: "1",
    GSETTINGS_BACKEND: "memory",
    GIO_USE_VFS: "local",
    // For a build with the sanitizers: GTK and WebKit free little at exit.
    ASAN_OPTIONS: "detect_leaks=0",
    // Xvfb has no graphics card, and imitating one costs several cores.
    WEBKIT_DISABLE_COMPOSITING_MODE: "1",
    ...this.home.environment,
  };
  private readonly services: Child[] = [];
  private readonly programs: Child[] = [];

  static async start(): Promise<Desktop> {
    const desktop = new Desktop();
    try {
      await desktop.startServices();
    } catch (failure) {
      await desktop.stop();
      throw failure;
    }
    return desktop;
  }

  /** Starts a program that is ended with the desktop. */
  spawn(program: string, args: string[] = [], env: NodeJS.ProcessEnv = {}): Child {
    const child = new Child(program, args, { ...this.env, ...env });
    this.programs.push(child);
    return child;
  }

  /** Starts the system keychain on the session bus, unlocked, and waits until it has its store. */
  async startKeyring(): Promise<void> {
    const keyring = new Child(
      "gnome-keyring-daemon",
      ["--foreground", "--unlock", "--components=secrets"],
      this.env,
      "orvu\n",
    );
    this.services.push(keyring);
    const store = join(this.home.environment.XDG_DATA_HOME ?? "", "keyrings/login.keyring");
    await waitFor("the keychain to be created", () => existsSync(store));
    // Its file comes before it takes its name on the bus. Until then a call to the keychain would
    // have the bus start another, locked one; asking the bus itself starts nothing.
    await waitFor("the keychain on the bus", async () =>
      (
        await this.run(
          "gdbus",
          "call",
          "--session",
          "--dest",
          "org.freedesktop.DBus",
          "--object-path",
          "/org/freedesktop/DBus",
          "--method",
          "org.freedesktop.DBus.NameHasOwner",
          "org.freedesktop.secrets",
        )
      ).includes("true"),
    );
  }

  /** Runs a program to its end and answers its output; rejects unless it exits with 0. */
  async run(program: string, ...args: string[]): Promise<string> {
    const { stdout } = await promisify(execFile)(program, args, { env: this.env, timeout: 60_000 });
    return stdout;
  }

  xdotool(...args: (string | number)[]): Promise<string> {
    return this.run("xdotool", ...args.map(String));
  }

  /** The open windows and dialogs, oldest first. */
  async windows(): Promise<{ id: string; title: string }[]> {
    const rows = (await this.run("wmctrl", "-l")).matchAll(/^(\S+) +\S+ +\S+ ?(.*)$/gm);
    return [...rows].map(([, id, title]) => ({ id, title }));
  }

  /** Waits for the newest window or dialog with this title, and answers its id. */
  window(title: string | RegExp): Promise<string> {
    const matches = (text: string) =>
      typeof title === "string" ? text === title : title.test(text);
    return waitFor(`the window ${title}`, async () => {
      return (await this.windows()).findLast((window) => matches(window.title))?.id;
    });
  }

  /** Where the window's contents lie on the screen, without its frame. */
  async bounds(id: string): Promise<Bounds> {
    const report = await this.run("xwininfo", "-id", id);
    const [x, y, width, height] = ["Absolute.*X", "Absolute.*Y", "Width", "Height"].map((field) =>
      Number(new RegExp(`${field}: +(-?\\d+)`).exec(report)?.[1]),
    );
    return { x, y, width, height };
  }

  /** Presses the close button of the window's frame. */
  async close(id: string): Promise<void> {
    await this.run("wmctrl", "-i", "-c", id);
  }

  /**
   * Presses keys, in xdotool's spelling, in a native dialog and waits for it to close. In a message
   * box "Return" chooses the first button, "Escape" the last and "Left", "Return" the second.
   */
  async answerDialog(title: string | RegExp, ...keys: string[]): Promise<void> {
    const id = await this.activate(title);
    await this.xdotool("key", ...keys);
    await waitFor(`the dialog ${title} to close`, () => this.isClosed(id));
  }

  /** Types a full path into a native file, folder or save picker and accepts it. */
  async pickPath(title: string | RegExp, path: string): Promise<void> {
    const id = await this.activate(title);
    // A slash opens the location field; in a save picker that field is there from the start.
    await this.xdotool("key", "slash", "ctrl+a");
    await this.setClipboard(path);
    await this.xdotool("key", "ctrl+v");
    // The picker ignores Return until it has read the folder, and does not show when that is.
    await waitFor(`the picker ${title} to accept ${path}`, async () => {
      await this.xdotool("key", "Return");
      return waitFor("it to close", () => this.isClosed(id), 2000);
    });
  }

  async setClipboard(text: string): Promise<void> {
    const folder = this.home.write({ ".clipboard": text });
    this.spawn("xclip", ["-quiet", "-selection", "clipboard", join(folder, ".clipboard")]);
    await waitFor("the clipboard", async () => (await this.clipboard()) === text);
  }

  clipboard(): Promise<string> {
    return this.run("xclip", "-out", "-selection", "clipboard");
  }

  /** Drags files from another program's window and drops them on a point of the screen. */
  async dropFiles(paths: string[], { x, y }: Point): Promise<void> {
    const source = this.spawn(join(BUILD, "drag_source"), paths);
    const from = await this.bounds(await this.activate("Drag source"));
    await this.xdotool("mousemove", from.x + 10, from.y + 10, "mousedown", 1);
    await this.xdotool("mousemove", from.x + 30, from.y + 30);
    await source.printed(/began/);
    // The target learns of the drag, and accepts it, only while the pointer moves.
    let wiggle = 0;
    await waitFor("the drag to be accepted", async () => {
      await this.xdotool("mousemove", x + (wiggle ^= 1), y);
      return source.output.includes("accepted");
    });
    await this.xdotool("mouseup", 1);
    await source.exited;
  }

  /** Saves a picture of one window, or of the whole screen, and answers the file's path. */
  async screenshot(name: string, id = "root"): Promise<string> {
    mkdirSync(SCREENSHOTS, { recursive: true });
    const path = join(SCREENSHOTS, `${name.replace(/[^\w.-]+/g, "-")}.png`);
    await this.run("import", "-silent", "-screen", "-window", id, path);
    return path;
  }

  async stop(): Promise<void> {
    await Promise.all(this.programs.map((program) => program.stop()));
    // Asked rather than killed, so that they remove their sockets.
    for (const service of this.services.toReversed()) await service.stop("SIGTERM");
    this.home.remove();
  }

  private async startServices(): Promise<void> {
    const start = (program: string, ...args: string[]) => {
      const service = new Child(program, args, this.env);
      this.services.push(service);
      return service;
    };
    const display = start("Xvfb", "-displayfd", "1", "-screen", "0", "1920x1200x24", "-noreset");
    this.env.DISPLAY = `:${await display.printed(/^\d+$/m)}`;
    const bus = start("dbus-daemon", "--session", "--nofork", "--print-address");
    this.env.DBUS_SESSION_BUS_ADDRESS = await bus.printed(/^unix:.*$/m);
    await start("openbox", "--startup", "echo ready").printed(/ready/);
  }

  private async activate(title: string | RegExp): Promise<string> {
    const id = await this.window(title);
    await this.xdotool("windowactivate", "--sync", id);
    return id;
  }

  private async isClosed(id: string): Promise<boolean> {
    return (await this.windows()).every((window) => window.id !== id);
  }
}
