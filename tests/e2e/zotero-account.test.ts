import { expect } from "vitest";
import { test } from "./harness/test";
import { waitFor } from "./harness/wait";
import { filesHolding, openWith, withZotero } from "./zotero-steps";

const PAPER = {
  "main.tex": "\\documentclass{article}\n\\begin{document}\nHello.\n\\end{document}\n",
};

test("a Zotero account is connected in Settings, and its key stays in the keychain", async ({
  desktop,
  start,
}) => {
  await withZotero(desktop, async (zotero) => {
    let orvu = await openWith(start, zotero, PAPER);
    await orvu.press("Ctrl+,");
    await orvu.click("Zotero");
    await orvu.waitForText("Orvu connects with an API key from zotero.org.", ".panel");
    await orvu.click("Create a key");
    await waitFor("the key page to open", () =>
      desktop.home.openedUrls().some((url) => url.includes("/settings/keys/new?name=Orvu&")),
    );

    await orvu.fill("Paste the key", "not a key");
    await orvu.click("Connect");
    await orvu.waitForText("That doesn't look like a Zotero API key.", ".panel");
    await orvu.find('input[aria-invalid="true"]:focus');
    await orvu.fill("Paste the key", zotero.key);
    await orvu.click("Connect");
    await orvu.waitForText("Connected as ada.", ".panel");
    await orvu.waitForText("Upload PDFs and images", ".panel");
    const libraries = await orvu.browser.execute(() =>
      [...document.querySelectorAll("select[aria-label=Library] option")].map((option) =>
        option.textContent.trim(),
      ),
    );
    expect(libraries).toEqual(["My Library", "Lab"]);

    await orvu.quit();
    orvu = await openWith(start, zotero, PAPER);
    await orvu.press("Ctrl+,");
    await orvu.click("Zotero");
    await orvu.waitForText("Connected as ada.", ".panel");
    expect(filesHolding(desktop.home.path, zotero.key)).toEqual([]);

    await orvu.click("Disconnect");
    await orvu.waitForText("Orvu connects with an API key from zotero.org.", ".panel");
    await orvu.find("#zotero-key:focus");
    expect(zotero.keyLeaks()).toEqual([]);
  });
});

test("another window can send the user to Zotero's settings", async ({ start }) => {
  const orvu = await start({ project: PAPER });
  await orvu.find(".cm-editor");
  const request = { target: "main", event: "orvu://settings", payload: { section: "zotero" } };
  await orvu.call("plugin:event|emit_to", request);
  await orvu.waitForText("Orvu connects with an API key from zotero.org.", ".panel");
});
