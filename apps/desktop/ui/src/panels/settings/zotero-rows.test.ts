import { describe, expect, it, vi } from "vitest";
import { deferred } from "@test/deferred";
import type { ZoteroAccount, ZoteroAccountService } from "@/bridge/zotero-account";
import { settings } from "@/settings/store.svelte";
import { libraryName, writableLibrary, ZoteroAccountStore } from "@/settings/zotero-account.svelte";
import { accountStatus, ZoteroRows } from "./zotero-rows.svelte";

const ada: ZoteroAccount = {
  username: "ada",
  userId: 7,
  libraries: [
    { ref: { type: "user", id: 7 }, name: "My Library", writable: false },
    { ref: { type: "group", id: 12 }, name: "Lab", writable: true },
  ],
};

function service(connect: ZoteroAccountService["connect"]): ZoteroAccountService {
  return {
    account: vi.fn(() => Promise.resolve(null)),
    connect: vi.fn(connect),
    refresh: vi.fn(() => Promise.resolve(null)),
    disconnect: vi.fn(() => Promise.resolve(null)),
  };
}

describe("the Zotero account", () => {
  it("chooses a writable library and names libraries for texts", () => {
    expect(writableLibrary(ada, { type: "user", id: 7 })?.name).toBe("Lab");
    expect(writableLibrary(ada, { type: "group", id: 12 })?.name).toBe("Lab");
    expect(writableLibrary(null, { type: "group", id: 12 })).toBeNull();
    expect(libraryName(ada, { type: "user", id: 7 })).toBe("My Library");
    expect(libraryName(ada, { type: "group", id: 12 })).toBe("Lab");
    expect(libraryName(ada, { type: "group", id: 3 })).toBe("a group library");
    expect(libraryName(ada, null)).toBe("your Zotero library");
  });

  it("says what it knows of the account", async () => {
    const store = new ZoteroAccountStore(
      service(() => Promise.resolve(ada)),
      () => () => {},
    );
    expect(accountStatus(store)).toBe("Checking...");
    await store.load();
    expect(accountStatus(store)).toMatch(/^Keeps research cards .* API key from zotero\.org\.$/);
    await store.connect("key");
    expect(accountStatus(store)).toMatch(/^Connected as ada\. /);
    store.authFailed = true;
    expect(accountStatus(store)).toMatch(/^Zotero no longer accepts the key for ada\. /);
  });

  it("lets no answer that was asked before a later change overwrite it", async () => {
    const answers: ReturnType<typeof deferred<ZoteroAccount | null>>[] = [];
    const accounts = service(() => Promise.resolve(ada));
    accounts.account = vi.fn(() => {
      answers.push(deferred());
      return answers.at(-1)!.promise;
    });
    let changed = (_change: { connected: boolean }) => {};
    const store = new ZoteroAccountStore(accounts, (_event, handler) => {
      changed = handler as typeof changed;
      return () => {};
    });
    const loading = store.load();
    answers[0].resolve(ada);
    await loading;

    // Another window synchronised; this one asks, and meanwhile the user disconnects here.
    changed({ connected: true });
    await store.disconnect();
    answers[1].resolve(ada);
    await Promise.resolve();
    expect(store.account).toBeNull();

    // Two asks that answer out of order: the later one stands.
    changed({ connected: true });
    changed({ connected: false });
    answers[3].resolve(null);
    answers[2].resolve(ada);
    await Promise.resolve();
    expect(store.account).toBeNull();
  });

  it("sets the library when connecting without one, and keeps a refusal until typing", async () => {
    settings.update("zoteroLibrary", null);
    let refuse = true;
    const rows = new ZoteroRows(
      new ZoteroAccountStore(
        service(() =>
          refuse ? Promise.reject(new Error("That key is wrong.")) : Promise.resolve(ada),
        ),
      ),
    );
    rows.typed(" ");
    expect(rows.canConnect).toBe(false);
    rows.typed("AbCdEfGhIjKlMnOpQrStUv12");
    await rows.connect();
    expect(rows.failure).toBe("That key is wrong.");
    expect(rows.key).toBe("AbCdEfGhIjKlMnOpQrStUv12");
    rows.typed("AbCdEfGhIjKlMnOpQrStUv13");
    expect(rows.failure).toBeNull();

    refuse = false;
    await rows.connect();
    expect(rows.key).toBe("");
    expect(settings.current.zoteroLibrary).toEqual({ type: "group", id: 12 });
    rows.chooseLibrary("user:7");
    expect(settings.current.zoteroLibrary).toEqual({ type: "group", id: 12 });
  });
});
