import { describe, expect, it, vi } from "vitest";
import { deferred } from "@test/deferred";
import { toolchainService, type Toolchain } from "@/bridge/toolchain";
import { Installer } from "@/session/build/installer.svelte";
import { LIMITS } from "@/settings/schema";
import { charactersPerLine, settingNumber } from "./numbers";
import { SettingsPanel } from "./panel.svelte";
import { offersPandocInstall, pandocStatusText } from "./pandoc-row";
import { recordPress } from "./recording";
import { rowsMatching } from "./search";
import { zoteroAccount } from "@/settings/zotero-account.svelte";
import { actionGroups } from "./shortcut-list";
import { installOffer, texStatus } from "./tex-row";

describe("searching the settings", () => {
  it("finds rows by every word, and the shortcut of a matching action", () => {
    expect([...rowsMatching("spell", false)]).toEqual([
      ["editor", ["spellcheck", "spellLanguage"]],
    ]);
    expect(
      actionGroups("spell", {}, false).flatMap((group) => group.actions.map((a) => a.id)),
    ).toEqual(["spellcheck"]);
    expect(rowsMatching("dark theme", false).get("general")).toEqual(["theme"]);
    expect(rowsMatching("nothing like this", false).size).toBe(0);
  });

  it("never finds the updates row, nor lists its action, when Orvu can't update itself", () => {
    expect(rowsMatching("update", false).get("general")).toBeUndefined();
    expect(rowsMatching("update", true).get("general")).toEqual(["updates"]);
    const listed = (canUpdate: boolean) =>
      actionGroups("", {}, canUpdate).flatMap((group) => group.actions.map((a) => a.id));
    expect(listed(false)).not.toContain("check-updates");
    expect(listed(true)).toContain("check-updates");
  });
});

describe("the panel's search", () => {
  it("finds the library and upload rows only while a Zotero account is connected", () => {
    const panel = new SettingsPanel({
      canUpdate: false,
      captureFailure: null,
      texInstaller: new Installer(),
      toolchain: null,
    });
    panel.search = "quota";
    expect(panel.results).toEqual([]);
    panel.search = "zotero library";
    expect(panel.results).toEqual([{ id: "zotero", title: "Zotero", rows: ["zoteroAccount"] }]);

    zoteroAccount.account = { username: "ada", userId: 7, libraries: [] };
    panel.search = "quota";
    expect(panel.results).toEqual([{ id: "zotero", title: "Zotero", rows: ["zoteroUploads"] }]);
    zoteroAccount.account = null;
  });
});

describe("number fields", () => {
  it.each([
    ["16.27", LIMITS.editorFontSize, 16.5],
    ["1.333", LIMITS.editorLineHeight, 1.35],
    ["2075", LIMITS.buildDelay, 2000],
    ["-3", LIMITS.buildDelay, 0],
    [" 14 ", LIMITS.editorFontSize, 14],
  ])("stores %s as %d", (text, limits, stored) => {
    expect(settingNumber(text, limits)).toBe(stored);
  });

  it.each(["", "abc", "1.2.3", "12px"])("ignores %j", (text) => {
    expect(settingNumber(text, LIMITS.editorFontSize)).toBeNull();
  });

  it("estimates the characters of a line", () => {
    expect(charactersPerLine(600, 15.5)).toBe(65);
    expect(charactersPerLine(540, 22)).toBe(41);
  });
});

describe("recording a chord", () => {
  const press = (key: string, code: string, ctrlKey = true) => ({
    key,
    code,
    ctrlKey,
    altKey: false,
    shiftKey: false,
    getModifierState: () => false,
  });

  it("refuses a chord of the system, and keeps the old one", () => {
    expect(recordPress("bold", press("c", "KeyC"), {})).toEqual({
      kind: "refused",
      notice: { text: "Ctrl+C is Copy. Pick another combination.", error: true },
    });
  });

  it("moves a chord from the action that had it", () => {
    const outcome = recordPress("bold", press("i", "KeyI"), {});
    expect(outcome).toEqual({
      kind: "assigned",
      shortcuts: { italic: null, bold: "Mod+I" },
      notice: { text: "Moved from Italic (emphasis), which now has no shortcut.", error: false },
    });
  });

  it("removes a chord with Backspace, stops with Escape and waits on a lone modifier", () => {
    expect(recordPress("bold", press("Backspace", "Backspace", false), {})).toMatchObject({
      kind: "assigned",
      shortcuts: { bold: null },
      notice: { text: "No shortcut. Run it from the command palette." },
    });
    expect(recordPress("bold", press("Escape", "Escape", false), {})).toEqual({ kind: "stop" });
    expect(recordPress("bold", press("Control", "ControlLeft"), {})).toEqual({ kind: "ignored" });
  });
});

describe("the TeX and Pandoc rows", () => {
  const hint = {
    distribution: "TeX Live",
    command: "sudo apt-get install latexmk",
    url: "https://tug.org/texlive/",
    installer: null,
    requires: null,
  };
  const texLive = {
    name: "TeX Live 2022",
    binDir: "/usr/bin",
    pdflatex: true,
    xelatex: true,
    lualatex: false,
    biber: true,
  };
  const toolchain = (changes: Partial<Toolchain>): Toolchain => ({
    texLive: null,
    tectonic: false,
    biber: false,
    fastBuilds: false,
    fastBuildsSupported: false,
    hint,
    ...changes,
  });

  it("describes what TeX there is", () => {
    expect(texStatus(null)).toBe("Checking...");
    expect(texStatus(toolchain({ texLive }))).toBe(
      "TeX Live 2022 in /usr/bin, with pdfLaTeX, XeLaTeX.",
    );
    expect(texStatus(toolchain({}))).toBe("No TeX distribution found.");
  });

  it("keeps the toolchain of the last ask when an earlier answer comes late", async () => {
    const answers = [deferred<Toolchain>(), deferred<Toolchain>()];
    const describe = vi
      .spyOn(toolchainService, "describe")
      .mockReturnValueOnce(answers[0].promise)
      .mockReturnValueOnce(answers[1].promise);
    const options = { canUpdate: false, captureFailure: null, texInstaller: new Installer() };
    const panel = new SettingsPanel({ ...options, toolchain: null });
    // Asked on opening, and again when an installation ends before that first answer.
    const opening = panel.askToolchain();
    const afterInstalling = panel.askToolchain();
    answers[1].resolve(toolchain({ texLive }));
    await afterInstalling;
    answers[0].resolve(toolchain({}));
    await opening;
    expect(panel.toolchain?.texLive).toEqual(texLive);
    describe.mockRestore();
  });

  it("offers an installation only where TeX is missing", () => {
    expect(installOffer(toolchain({ texLive }))).toBeNull();
    expect(installOffer(toolchain({}))).toMatchObject({
      title: "Install TeX Live",
      text: "With TeX Live, Orvu builds with a full TeX distribution.",
    });
  });

  it("says where Pandoc is and what a download would cost", () => {
    const found = { path: "/usr/bin/pandoc", version: "3.1", origin: "system" as const };
    expect(pandocStatusText({ installed: found, version: "3.6", downloadBytes: null }, null)).toBe(
      "Pandoc 3.1 in /usr/bin/pandoc. Used for Pandoc templates.",
    );
    expect(
      pandocStatusText({ installed: null, version: "3.6", downloadBytes: 32_600_000 }, null),
    ).toBe("Not installed. Pandoc templates need it, a download of about 33 MB.");
    expect(pandocStatusText(null, "Orvu couldn't look.")).toBe("Orvu couldn't look.");
  });

  it("offers the Pandoc download only for a missing Pandoc that has one", () => {
    const found = { path: "/usr/bin/pandoc", version: "3.1", origin: "system" as const };
    expect(offersPandocInstall(null)).toBe(false);
    expect(offersPandocInstall({ installed: null, version: "3.6", downloadBytes: 1 })).toBe(true);
    expect(offersPandocInstall({ installed: null, version: "3.6", downloadBytes: null })).toBe(
      false,
    );
    expect(offersPandocInstall({ installed: found, version: "3.6", downloadBytes: 1 })).toBe(false);
  });
});
