import * as fs from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";

export type Files = Record<string, string | Uint8Array>;

/** A user's home folder, empty but for a default browser that only notes the addresses it gets. */
export class Home {
  readonly path = fs.realpathSync(fs.mkdtempSync(join(tmpdir(), "orvu-")));
  private readonly browserLog = join(this.path, ".opened-urls");

  constructor() {
    fs.mkdirSync(join(this.path, ".run"), { mode: 0o700 });
    this.write({
      ".opened-urls": "",
      ".browser.sh": `echo "$1" >> "${this.browserLog}"\n`,
      ".local/share/applications/browser.desktop":
        "[Desktop Entry]\nType=Application\nName=Browser\n" +
        `Exec=sh ${this.path}/.browser.sh %u\n`,
      ".config/mimeapps.list":
        "[Default Applications]\n" +
        "x-scheme-handler/https=browser.desktop\nx-scheme-handler/http=browser.desktop\n",
    });
  }

  get environment(): NodeJS.ProcessEnv {
    return {
      HOME: this.path,
      XDG_CACHE_HOME: join(this.path, ".cache"),
      XDG_CONFIG_HOME: join(this.path, ".config"),
      XDG_DATA_HOME: join(this.path, ".local/share"),
      XDG_STATE_HOME: join(this.path, ".local/state"),
      XDG_RUNTIME_DIR: join(this.path, ".run"),
    };
  }

  /** Writes files below `folder`, making folders as needed, and answers the folder's full path. */
  write(files: Files, folder = ""): string {
    const root = join(this.path, folder);
    fs.mkdirSync(root, { recursive: true });
    for (const [name, contents] of Object.entries(files)) {
      fs.mkdirSync(dirname(join(root, name)), { recursive: true });
      fs.writeFileSync(join(root, name), contents);
    }
    return root;
  }

  openedUrls(): string[] {
    return fs.readFileSync(this.browserLog, "utf8").split("\n").filter(Boolean);
  }

  remove(): void {
    fs.rmSync(this.path, { recursive: true, force: true, maxRetries: 5 });
  }
}
