import { appVersion } from "@/bridge/app";
import { failureText } from "@/bridge/failure";
import { pandocService, type PandocStatus } from "@/bridge/pandoc";
import { toolchainService, type Toolchain } from "@/bridge/toolchain";
import type { Installer } from "@/session/build/installer.svelte";
import { settings } from "@/settings/store.svelte";
import { zoteroAccount } from "@/settings/zotero-account.svelte";
import { defaultSettings, type Settings } from "@/settings/schema";
import {
  rowsMatching,
  queryOf,
  SECTIONS,
  settingsOfSection,
  type RowKey,
  type SectionId,
} from "./search";
import { actionGroups, fixedLists } from "./shortcut-list";
import { isComplete } from "./tex-row";

export interface PanelOptions {
  section?: SectionId;
  /** The program can update itself. */
  canUpdate: boolean;
  /** The toolchain as last known, shown until it is asked again. */
  toolchain: Toolchain | null;
  /** Why the capture shortcut could not be registered, if it could not. */
  captureFailure: string | null;
  /** Lives as long as the window, so that an installation outlasts the panel. */
  texInstaller: Installer;
  /** Told when an installation of TeX that the panel started has ended well. */
  onInstalled?: () => void;
}

/** Rows that exist only while a Zotero account is connected. */
const ACCOUNT_ROWS: readonly RowKey[] = ["zoteroLibrary", "zoteroUploads"];

export interface SearchResult {
  id: SectionId;
  title: string;
  rows: RowKey[];
}

/** The state of the settings panel; the settings themselves live in the store. */
export class SettingsPanel {
  section = $state<SectionId>("general");
  search = $state("");
  toolchain = $state.raw<Toolchain | null>(null);
  pandoc = $state.raw<PandocStatus | null>(null);
  pandocFailure = $state<string | null>(null);
  removingPandoc = $state(false);
  /** The Pandoc download dialog stands in for the panel while it is open. */
  pandocDownloadShown = $state(false);
  version = $state<string | null>(null);
  /** The installation that this panel saw succeed left TeX complete. */
  texInstalled = $state(false);
  #toolchainAsks = 0;

  readonly options: PanelOptions;

  constructor(options: PanelOptions) {
    this.options = options;
    this.section = options.section ?? "general";
    this.toolchain = options.toolchain;
  }

  get query(): string {
    return queryOf(this.search);
  }

  /** While searching, the sections that have matching rows, in order. */
  get results(): SearchResult[] {
    const { query } = this;
    if (!query) return [];
    const found = rowsMatching(query, this.options.canUpdate);
    const shown = (key: RowKey) => zoteroAccount.account !== null || !ACCOUNT_ROWS.includes(key);
    const shortcuts = settings.current.shortcuts;
    const hasShortcuts =
      actionGroups(query, shortcuts, this.options.canUpdate).length > 0 ||
      fixedLists(query).length > 0;
    return SECTIONS.flatMap(({ id, title }): SearchResult[] => {
      if (id === "shortcuts") return hasShortcuts ? [{ id, title, rows: [] }] : [];
      const rows = found.get(id)?.filter((key) => shown(key));
      return rows?.length ? [{ id, title, rows }] : [];
    });
  }

  /** Whether the footer offers "Restore defaults" for what is shown. */
  get canRestore(): boolean {
    if (this.section === "zotero" && !zoteroAccount.account) return false;
    return !this.query && settingsOfSection(this.section).length > 0;
  }

  choose(section: SectionId): void {
    this.section = section;
    this.search = "";
  }

  async open(): Promise<void> {
    void appVersion().then((version) => (this.version = version));
    void zoteroAccount.load();
    void this.askPandoc();
    await this.askToolchain();
  }

  async askToolchain(): Promise<void> {
    // Asked on opening and after every installation: only the last answer tells what TeX there is.
    const asked = ++this.#toolchainAsks;
    try {
      const toolchain = await toolchainService.describe();
      if (asked === this.#toolchainAsks) this.toolchain = toolchain;
    } catch {
      // The toolchain shown stays; the row has nothing better to say.
    }
  }

  async installTex(): Promise<void> {
    this.texInstalled = false;
    const installed = await this.options.texInstaller.start((onLine) =>
      toolchainService.installTex(onLine),
    );
    await this.askToolchain();
    this.texInstalled = installed && this.toolchain !== null && isComplete(this.toolchain);
    if (installed) this.options.onInstalled?.();
  }

  async askPandoc(): Promise<void> {
    try {
      this.pandoc = await pandocService.status();
      this.pandocFailure = null;
    } catch (error) {
      this.pandocFailure = failureText(error);
    }
  }

  /** What the download dialog installed replaces the status shown. */
  pandocInstalled(status: PandocStatus): void {
    this.pandoc = status;
    this.pandocFailure = null;
  }

  async removePandoc(): Promise<void> {
    if (this.removingPandoc) return;
    this.removingPandoc = true;
    try {
      this.pandoc = await pandocService.remove();
      this.pandocFailure = null;
    } catch (error) {
      this.pandocFailure = failureText(error);
    } finally {
      this.removingPandoc = false;
    }
  }

  restoreDefaults(): void {
    const defaults = defaultSettings();
    for (const key of settingsOfSection(this.section)) {
      settings.update(key, defaults[key] as Settings[typeof key]);
    }
  }
}
