import { createHash, randomBytes } from "node:crypto";
import { EventEmitter, once } from "node:events";
import { testAuthority } from "./kit/authority";
import { Origin, type ReceivedRequest } from "./kit/origin";
import { jsonReply, redirectReply, type Reply } from "./kit/reply";
import fields from "./zotero-fields.json";

// Zotero's web API with state: a user library and a group library, versions, paging, writes with
// their preconditions, and the three-step file upload against a separate storage host. It shares
// nothing with Orvu's client, so a test judges the client by what ends up here.

type Data = Record<string, unknown>;
interface StoredObject {
  key: string;
  version: number;
  data: Data;
}
interface Library {
  version: number;
  items: Map<string, StoredObject>;
  collections: Map<string, StoredObject>;
  /** Items deleted for good, with the library version of their deletion. */
  deleted: Map<string, number>;
}
interface KeyInfo {
  userID: number;
  username: string;
  access: Data;
  revoked?: boolean;
}
interface PendingUpload {
  library: string;
  item: string;
  md5: string;
  filename: string;
  filesize: number;
  mtime: number;
  precondition: string;
  prefix: string;
  suffix: string;
  received?: Buffer;
}

/** Which requests a rule applies to: a method and a pattern for the path with its query. */
export interface Match {
  method?: string;
  path?: string;
  /** The storage host instead of the API. */
  storage?: boolean;
}
export type Fault =
  | { kind: "status"; status: number; retryAfter?: number; backoff?: number }
  | { kind: "backoff"; seconds: number }
  | { kind: "broken-json" }
  | { kind: "close-before" }
  | { kind: "close-after" };

export const apiKey = "AbCdEfGhIjKlMnOpQrStUv12";
export const userId = 7;
export const groupId = 12;
const keyAlphabet = "23456789ABCDEFGHIJKLMNPQRSTUVWXYZ";
const writeAccess = { library: true, notes: true, write: true, files: true };

function newKey(): string {
  return Array.from(randomBytes(8), (byte) => keyAlphabet[byte % keyAlphabet.length]).join("");
}

function md5(bytes: Buffer | string): string {
  return createHash("md5").update(bytes).digest("hex");
}

function clone<T>(value: T): T {
  return structuredClone(value);
}

function typeFields(itemType: string): string[] | undefined {
  if (itemType === "note") return fields.note;
  if (itemType === "attachment") return fields.attachment;
  const own = (fields.types as Record<string, string[]>)[itemType];
  return own && [...fields.common, ...own, "creators"];
}

const listFields = new Set(["tags", "collections", "relations", "creators"]);
const always = [
  "key",
  "version",
  "itemType",
  "tags",
  "collections",
  "relations",
  "dateAdded",
  "dateModified",
  "deleted",
];

class Refusal extends Error {
  constructor(
    readonly code: number,
    message: string,
  ) {
    super(message);
  }
}

export async function start() {
  let clock = Date.parse("2026-01-05T10:00:00Z");
  let quota = Number.MAX_SAFE_INTEGER;
  let redirectBase: string | null = null;
  let uploadBase: string | null = null;
  const keys = new Map<string, KeyInfo>([
    [
      apiKey,
      {
        userID: userId,
        username: "ada",
        access: { user: writeAccess, groups: { all: writeAccess } },
      },
    ],
  ]);
  const groups = [
    {
      id: groupId,
      version: 1,
      data: {
        id: groupId,
        name: "Lab",
        owner: userId,
        type: "Private",
        libraryEditing: "members",
        members: [],
        admins: [],
      },
    },
  ];
  const libraries = new Map<string, Library>([
    [`/users/${userId}`, emptyLibrary()],
    [`/groups/${groupId}`, emptyLibrary()],
  ]);
  const stored = new Map<string, Buffer>();
  const uploads = new Map<string, PendingUpload>();
  const rules: { match: Match; nth: number; seen: number; action: Fault | "hold" }[] = [];
  const held: (() => void)[] = [];
  const events = new EventEmitter();

  function emptyLibrary(): Library {
    return { version: 0, items: new Map(), collections: new Map(), deleted: new Map() };
  }

  function library(path: string): Library {
    const found = libraries.get(path);
    if (!found) throw new Error(`There is no library ${path}.`);
    return found;
  }

  function timestamp(): string {
    return new Date(Math.floor(clock / 1000) * 1000).toISOString().replace(".000Z", "Z");
  }

  /** One request that changed something: a new library version for the objects it changed. */
  function change(lib: Library, objects: StoredObject[]): number {
    if (objects.length === 0) return lib.version;
    bump(lib);
    for (const object of objects) {
      object.version = lib.version;
      object.data.version = lib.version;
    }
    return lib.version;
  }

  function bump(lib: Library): number {
    // Zotero's versions rise by whatever its other writes took in the meantime.
    lib.version += lib.version % 3 === 2 ? 2 : 1;
    return lib.version;
  }

  // Items

  function fullItem(data: Data, key: string): Data {
    const itemType = String(data.itemType);
    const full: Data = { key, version: 0, itemType };
    for (const name of typeFields(itemType) ?? []) full[name] = name === "creators" ? [] : "";
    if (itemType === "attachment") {
      full.md5 = null;
      full.mtime = null;
    }
    Object.assign(full, { tags: [], collections: [], relations: {} });
    return full;
  }

  function checkItem(lib: Library, data: Data, existing?: Data): void {
    const itemType = String(data.itemType ?? existing?.itemType ?? "");
    const allowed = typeFields(itemType);
    if (!allowed) throw new Refusal(400, `'${itemType}' is not a valid itemType`);
    for (const name of Object.keys(data)) {
      if (!always.includes(name) && !allowed.includes(name)) {
        throw new Refusal(400, `'${name}' is not a valid field for type '${itemType}'`);
      }
      if (listFields.has(name) && name !== "relations" && !Array.isArray(data[name])) {
        throw new Refusal(400, `'${name}' must be an array`);
      }
    }
    if (Array.isArray(data.tags) && data.tags.some((tag) => typeof tag !== "object" || !tag)) {
      throw new Refusal(400, "Tags must be objects");
    }
    const parent = data.parentItem ?? existing?.parentItem;
    if (typeof parent === "string" && parent !== "" && !lib.items.has(parent)) {
      throw new Refusal(400, `Parent item ${parent} doesn't exist`);
    }
    const collections = (data.collections ?? []) as string[];
    for (const key of collections) {
      if (!lib.collections.has(key)) throw new Refusal(409, `Collection ${key} doesn't exist`);
    }
    if (parent && collections.length > 0) {
      throw new Refusal(400, "Child items cannot be assigned to collections");
    }
  }

  /** Applies a partial update; whether anything differs. */
  function applyItem(object: StoredObject, data: Data): boolean {
    let changed = false;
    for (const [name, value] of Object.entries(data)) {
      if (name === "key" || name === "version") continue;
      if (JSON.stringify(object.data[name]) === JSON.stringify(value)) continue;
      object.data[name] = clone(value);
      changed = true;
    }
    if (changed) object.data.dateModified = timestamp();
    return changed;
  }

  function createItem(lib: Library, data: Data): StoredObject {
    checkItem(lib, data);
    const key = newKey();
    const object = { key, version: 0, data: fullItem(data, key) };
    applyItem(object, data);
    object.data.dateAdded = object.data.dateModified = timestamp();
    lib.items.set(key, object);
    return object;
  }

  function updateItem(lib: Library, entry: Data, since?: number): StoredObject | null {
    const object = lib.items.get(String(entry.key));
    if (!object) throw new Refusal(404, `Item ${String(entry.key)} doesn't exist`);
    const version = entry.version ?? since;
    if (version === undefined) throw new Refusal(428, "If-Unmodified-Since-Version not provided");
    if (Number(version) < object.version) {
      throw new Refusal(412, `Item has been modified since specified version`);
    }
    checkItem(lib, entry, object.data);
    return applyItem(object, entry) ? object : null;
  }

  function writeItems(lib: Library, entries: Data[]): Reply {
    if (entries.length > 50) return { status: 413, body: "Only 50 objects can be written" };
    const answer = {
      successful: {} as Data,
      success: {} as Data,
      unchanged: {} as Data,
      failed: {} as Data,
    };
    const changed: [number, StoredObject][] = [];
    entries.forEach((entry, index) => {
      try {
        const object =
          typeof entry.key === "string" ? updateItem(lib, entry) : createItem(lib, entry);
        if (object) changed.push([index, object]);
        else answer.unchanged[index] = entry.key;
      } catch (error) {
        if (!(error instanceof Refusal)) throw error;
        answer.failed[index] = { key: entry.key ?? "", code: error.code, message: error.message };
      }
    });
    change(
      lib,
      changed.map(([, object]) => object),
    );
    for (const [index, object] of changed) {
      answer.successful[index] = clone(object);
      answer.success[index] = object.key;
    }
    return versioned(jsonReply(answer), lib.version);
  }

  function versioned(reply: Reply, version: number, extra: Record<string, string> = {}): Reply {
    return {
      ...reply,
      headers: { ...reply.headers, "Last-Modified-Version": String(version), ...extra },
    };
  }

  function page(list: StoredObject[], query: URLSearchParams, version: number): Reply {
    const limit = Math.min(Number(query.get("limit") ?? 25), 100);
    const start = Number(query.get("start") ?? 0);
    return versioned(jsonReply(clone(list.slice(start, start + limit))), version, {
      "Total-Results": String(list.length),
    });
  }

  function readItems(lib: Library, query: URLSearchParams): Reply {
    const wanted = query.get("itemKey");
    let list = [...lib.items.values()];
    if (query.get("includeTrashed") !== "1") list = list.filter((item) => !item.data.deleted);
    if (wanted !== null) {
      const keys = wanted.split(",");
      if (keys.length > 50) return { status: 400, body: "Only 50 keys can be given" };
      // Zotero keeps no order for keys.
      list = list.filter((item) => keys.includes(item.key)).reverse();
    }
    const since = query.get("since");
    if (since !== null) list = list.filter((item) => item.version > Number(since));
    list.sort((a, b) => b.version - a.version);
    return page(list, query, lib.version);
  }

  function deleteForGood(lib: Library, key: string): void {
    const children = [...lib.items.values()].filter((item) => item.data.parentItem === key);
    for (const child of children) lib.items.delete(child.key);
    lib.items.delete(key);
    const version = bump(lib);
    for (const gone of [key, ...children.map((child) => child.key)]) lib.deleted.set(gone, version);
  }

  // Collections

  function createCollection(lib: Library, entry: Data): StoredObject {
    const parent = entry.parentCollection;
    if (typeof parent === "string" && !lib.collections.has(parent)) {
      throw new Refusal(409, `Parent collection ${parent} doesn't exist`);
    }
    if (typeof entry.name !== "string" || entry.name === "") {
      throw new Refusal(400, "Collection name cannot be empty");
    }
    const key = newKey();
    const object = {
      key,
      version: 0,
      data: { key, version: 0, name: entry.name, parentCollection: parent ?? false, relations: {} },
    };
    lib.collections.set(key, object);
    return object;
  }

  function writeCollections(lib: Library, entries: Data[]): Reply {
    const answer = {
      successful: {} as Data,
      success: {} as Data,
      unchanged: {},
      failed: {} as Data,
    };
    const made: [number, StoredObject][] = [];
    entries.forEach((entry, index) => {
      try {
        made.push([index, createCollection(lib, entry)]);
      } catch (error) {
        if (!(error instanceof Refusal)) throw error;
        answer.failed[index] = { key: "", code: error.code, message: error.message };
      }
    });
    change(
      lib,
      made.map(([, object]) => object),
    );
    for (const [index, object] of made) {
      answer.successful[index] = clone(object);
      answer.success[index] = object.key;
    }
    return versioned(jsonReply(answer), lib.version);
  }

  function deleteCollection(lib: Library, key: string): void {
    const gone = new Set([key]);
    for (let size = 0; size !== gone.size;) {
      size = gone.size;
      for (const c of lib.collections.values()) {
        if (gone.has(String(c.data.parentCollection))) gone.add(c.key);
      }
    }
    for (const k of gone) lib.collections.delete(k);
    const moved = [...lib.items.values()].filter((item) =>
      (item.data.collections as string[]).some((k) => gone.has(k)),
    );
    for (const item of moved) {
      item.data.collections = (item.data.collections as string[]).filter((k) => !gone.has(k));
    }
    if (moved.length > 0) change(lib, moved);
    else bump(lib);
  }

  // Files

  function usage(): number {
    let bytes = 0;
    for (const lib of libraries.values()) {
      for (const item of lib.items.values()) {
        if (typeof item.data.md5 === "string") bytes += stored.get(item.data.md5)?.length ?? 0;
      }
    }
    return bytes;
  }

  function precondition(request: ReceivedRequest): string | null {
    const none = request.headers["if-none-match"];
    const match = request.headers["if-match"];
    if (none === "*") return "*";
    return typeof match === "string" ? match : null;
  }

  function preconditionFails(item: StoredObject, wanted: string): boolean {
    const current = item.data.md5;
    return wanted === "*" ? typeof current === "string" : current !== wanted;
  }

  function attachFile(
    lib: Library,
    item: StoredObject,
    digest: string,
    mtime: number,
    name?: string,
  ) {
    item.data.md5 = digest;
    item.data.mtime = mtime;
    if (name) item.data.filename = name;
    item.data.dateModified = timestamp();
    change(lib, [item]);
  }

  function fileForm(
    path: string,
    lib: Library,
    item: StoredObject,
    request: ReceivedRequest,
  ): Reply {
    const form = new URLSearchParams(request.body.toString());
    const wanted = precondition(request);
    if (wanted === null) return { status: 428, body: "If-Match or If-None-Match must be provided" };
    const uploadKey = form.get("upload");
    if (uploadKey !== null) {
      const pending = uploads.get(uploadKey);
      if (!pending || pending.item !== item.key || !pending.received) {
        return { status: 400, body: "Upload key not found" };
      }
      if (pending.precondition !== wanted || preconditionFails(item, wanted)) {
        return { status: 412, body: "The file has changed" };
      }
      stored.set(pending.md5, pending.received);
      uploads.delete(uploadKey);
      attachFile(lib, item, pending.md5, pending.mtime, pending.filename);
      return { status: 204 };
    }
    if (item.data.itemType !== "attachment") return { status: 400, body: "Not a file attachment" };
    if (preconditionFails(item, wanted)) return { status: 412, body: "The file has changed" };
    const digest = form.get("md5") ?? "";
    const filesize = Number(form.get("filesize"));
    const mtime = Number(form.get("mtime"));
    const filename = form.get("filename") ?? "";
    if (usage() + filesize > quota) return { status: 413, body: "File would exceed quota" };
    if (stored.get(digest)?.length === filesize) {
      attachFile(lib, item, digest, mtime, filename);
      return jsonReply({ exists: 1 });
    }
    const key = randomBytes(16).toString("hex");
    const boundary = `----stand-in-${key.slice(0, 8)}`;
    const prefix = `--${boundary}\r\nContent-Disposition: form-data; name="file"\r\n\r\n`;
    const suffix = `\r\n--${boundary}--`;
    uploads.set(key, {
      library: path,
      item: item.key,
      md5: digest,
      filename,
      filesize,
      mtime,
      precondition: wanted,
      prefix,
      suffix,
    });
    return jsonReply({
      url: `${uploadBase ?? storage.url}/upload/${key}`,
      contentType: `multipart/form-data; boundary=${boundary}`,
      prefix,
      suffix,
      uploadKey: key,
    });
  }

  function storageAnswer(request: ReceivedRequest): Reply {
    const url = new URL(request.target, "https://storage");
    const [, kind, name] = url.pathname.split("/");
    if (request.method === "GET" && kind === "files") {
      const bytes = stored.get(name);
      return bytes ? { body: bytes } : { status: 404 };
    }
    const pending = uploads.get(name);
    if (request.method !== "POST" || kind !== "upload" || !pending) return { status: 404 };
    const prefix = Buffer.from(pending.prefix);
    const suffix = Buffer.from(pending.suffix);
    const body = request.body;
    const contents = body.subarray(prefix.length, body.length - suffix.length);
    const framed =
      body.subarray(0, prefix.length).equals(prefix) &&
      body.subarray(body.length - suffix.length).equals(suffix);
    if (!framed || contents.length !== pending.filesize || md5(contents) !== pending.md5) {
      return { status: 400, body: "The upload doesn't match its authorization" };
    }
    pending.received = Buffer.from(contents);
    return { status: 201 };
  }

  // Keys and the dispatch of API requests

  function mayReach(info: KeyInfo, path: string, write: boolean): boolean {
    const [, kind, id] = path.split("/");
    const access = info.access as { user?: Data; groups?: Record<string, Data> };
    const rule =
      kind === "users"
        ? Number(id) === info.userID
          ? access.user
          : undefined
        : (access.groups?.[id] ?? access.groups?.all);
    return Boolean(rule?.library) && (!write || Boolean(rule?.write));
  }

  function apiAnswer(request: ReceivedRequest): Reply {
    if (request.headers["zotero-api-version"] !== "3")
      return { status: 400, body: "API version 3 is required" };
    const info = keys.get(String(request.headers["zotero-api-key"]));
    if (!info || info.revoked) return { status: 403, body: "Invalid key" };
    const url = new URL(request.target, "https://api");
    const path = url.pathname;
    if (request.method === "GET" && path === "/keys/current") {
      return jsonReply({
        key: "",
        userID: info.userID,
        username: info.username,
        access: info.access,
      });
    }
    if (request.method === "GET" && path === `/users/${info.userID}/groups`) {
      return page(groups as unknown as StoredObject[], url.searchParams, 1);
    }
    const found = /^(\/(?:users|groups)\/\d+)(\/.*)$/.exec(path);
    const lib = found && libraries.get(found[1]);
    if (!found || !lib) return { status: 404, body: "Not found" };
    const write = request.method !== "GET";
    if (!mayReach(info, found[1], write)) return { status: 403, body: "Forbidden" };
    try {
      return libraryAnswer(found[1], lib, found[2], request, url.searchParams);
    } catch (error) {
      if (error instanceof Refusal) return { status: error.code, body: error.message };
      throw error;
    }
  }

  function libraryAnswer(
    libPath: string,
    lib: Library,
    rest: string,
    request: ReceivedRequest,
    query: URLSearchParams,
  ): Reply {
    const route = `${request.method} ${rest.replace(/^\/items\/[^/]+/, "/items/KEY")}`;
    const key = rest.split("/")[2] ?? "";
    const item = lib.items.get(key);
    switch (route) {
      case "GET /items":
        return readItems(lib, query);
      case "GET /collections": {
        const list = [...lib.collections.values()];
        return page(list, query, lib.version);
      }
      case "GET /deleted": {
        const since = Number(query.get("since") ?? 0);
        const gone = [...lib.deleted].filter(([, version]) => version > since).map(([k]) => k);
        return versioned(
          jsonReply({ collections: [], searches: [], items: gone, tags: [], settings: [] }),
          lib.version,
        );
      }
      case "GET /items/KEY":
        return item
          ? versioned(jsonReply(clone(item)), item.version)
          : { status: 404, body: "Not found" };
      case "POST /items":
        return writeItems(lib, JSON.parse(request.body.toString()));
      case "POST /collections":
        return writeCollections(lib, JSON.parse(request.body.toString()));
      case "PATCH /items/KEY": {
        const since = request.headers["if-unmodified-since-version"];
        if (!item) return { status: 404, body: "Not found" };
        if (since === undefined)
          return { status: 428, body: "If-Unmodified-Since-Version not provided" };
        const changed = updateItem(
          lib,
          { ...JSON.parse(request.body.toString()), key },
          Number(since),
        );
        change(lib, changed ? [changed] : []);
        return versioned({ status: 204 }, lib.version);
      }
      case "GET /items/KEY/file": {
        if (!item || typeof item.data.md5 !== "string") return { status: 404, body: "Not found" };
        return redirectReply(`${redirectBase ?? storage.url}/files/${item.data.md5}`);
      }
      case "POST /items/KEY/file":
        return item ? fileForm(libPath, lib, item, request) : { status: 404, body: "Not found" };
      default:
        return { status: 404, body: "Not found" };
    }
  }

  // Rules: faults and held requests

  function matches(rule: Match, request: ReceivedRequest, atStorage: boolean): boolean {
    if (Boolean(rule.storage) !== atStorage) return false;
    if (rule.method && rule.method !== request.method) return false;
    return !rule.path || new RegExp(rule.path).test(request.target);
  }

  async function serve(request: ReceivedRequest, atStorage: boolean): Promise<Reply> {
    const answer = () => (atStorage ? storageAnswer(request) : apiAnswer(request));
    let fault: Fault | undefined;
    for (const rule of rules) {
      if (!matches(rule.match, request, atStorage) || ++rule.seen !== rule.nth) continue;
      if (rule.action === "hold") {
        await new Promise<void>((release) => {
          held.push(release);
          events.emit("held");
        });
      } else {
        fault = rule.action;
      }
    }
    if (!fault) return answer();
    switch (fault.kind) {
      case "status": {
        const headers: Record<string, string> = {};
        if (fault.retryAfter !== undefined) headers["Retry-After"] = String(fault.retryAfter);
        if (fault.backoff !== undefined) headers["Backoff"] = String(fault.backoff);
        return { status: fault.status, headers, body: `status ${fault.status}` };
      }
      case "backoff": {
        const reply = answer();
        return { ...reply, headers: { ...reply.headers, Backoff: String(fault.seconds) } };
      }
      case "broken-json":
        return { headers: { "Content-Type": "application/json" }, body: '[{"key": ' };
      case "close-before":
        return { fault: "cut-head" };
      case "close-after":
        answer();
        return { fault: "cut-head" };
    }
  }

  const authority = testAuthority();
  const api = await Origin.start((request) => serve(request, false), authority);
  const storage = await Origin.start((request) => serve(request, true), authority);

  function record(object: StoredObject) {
    return clone(object);
  }

  return {
    environment: { ORVU_ZOTERO_API_URL: api.url, SSL_CERT_FILE: authority.file },
    api: api.url,
    storage: storage.url,
    key: apiKey,
    userLibrary: `/users/${userId}`,
    groupLibrary: `/groups/${groupId}`,

    /** The clock for `dateModified`, as an ISO date. */
    setClock(iso: string): void {
      clock = Date.parse(iso);
    },
    /** The bytes that all stored files together may have. */
    setQuota(bytes: number): void {
      quota = bytes;
    },
    /** Points file downloads, or upload addresses, at another origin (http:, file: …); null undoes. */
    redirectFilesTo(base: string | null): void {
      redirectBase = base;
    },
    uploadTo(base: string | null): void {
      uploadBase = base;
    },
    addKey(key: string, info: KeyInfo): void {
      keys.set(key, info);
    },
    revokeKey(key: string): void {
      const info = keys.get(key);
      if (info) info.revoked = true;
    },
    setGroups(list: typeof groups): void {
      groups.splice(0, groups.length, ...list);
    },

    // Another Zotero client, under the same rules as the API's.
    createItem(lib: string, data: Data): StoredObject {
      const object = createItem(library(lib), data);
      change(library(lib), [object]);
      return record(object);
    },
    editItem(lib: string, key: string, data: Data): StoredObject {
      const object = updateItem(library(lib), { ...data, key }, Number.MAX_SAFE_INTEGER);
      change(library(lib), object ? [object] : []);
      return record(library(lib).items.get(key)!);
    },
    trashItem(lib: string, key: string): void {
      this.editItem(lib, key, { deleted: 1 });
    },
    restoreItem(lib: string, key: string): void {
      this.editItem(lib, key, { deleted: 0 });
    },
    deleteItem(lib: string, key: string): void {
      deleteForGood(library(lib), key);
    },
    replaceFile(lib: string, key: string, contents: string, mtime: number): void {
      const item = library(lib).items.get(key);
      if (!item) throw new Error(`There is no item ${key}.`);
      stored.set(md5(contents), Buffer.from(contents));
      attachFile(library(lib), item, md5(contents), mtime);
    },
    fileOf(lib: string, key: string): string | null {
      const digest = library(lib).items.get(key)?.data.md5;
      return typeof digest === "string" ? (stored.get(digest)?.toString() ?? null) : null;
    },
    addCollection(lib: string, name: string, parent?: string): StoredObject {
      const object = createCollection(library(lib), { name, parentCollection: parent ?? false });
      change(library(lib), [object]);
      return record(object);
    },
    deleteCollection(lib: string, key: string): void {
      deleteCollection(library(lib), key);
    },
    /** The whole state of a library: its version, items and collections by key. */
    dump(lib: string) {
      const { version, items, collections, deleted } = library(lib);
      return {
        version,
        items: Object.fromEntries([...items].map(([k, o]) => [k, record(o)])),
        collections: Object.fromEntries([...collections].map(([k, o]) => [k, record(o)])),
        deleted: [...deleted.keys()],
      };
    },

    /** The `nth` request (from 1) that matches from now on gets `fault`. */
    fail(match: Match, nth: number, fault: Fault): void {
      rules.push({ match, nth, seen: 0, action: fault });
    },
    /** Holds the `nth` request that matches from now on until `release`. */
    hold(match: Match, nth = 1): void {
      rules.push({ match, nth, seen: 0, action: "hold" });
    },
    async waitForHeld(): Promise<void> {
      while (held.length === 0) await once(events, "held");
    },
    /** Lets the held requests go on, each computed from the state as it is now. */
    release(): void {
      for (const go of held.splice(0)) go();
    },
    clearRules(): void {
      rules.splice(0);
    },

    requests: () => [
      ...api.log().map((r) => ({ ...r, origin: "api" })),
      ...storage.log().map((r) => ({ ...r, origin: "storage" })),
    ],
    /** The requests in which the API key shows up anywhere but in its header at the API. */
    keyLeaks() {
      const secrets = [...keys.keys()];
      return this.requests().filter(({ origin, target, headers, body }) => {
        const { ["zotero-api-key"]: header, ...rest } = headers;
        const elsewhere = JSON.stringify([target, rest, body]);
        const sent = secrets.some((key) => elsewhere.includes(key));
        return sent || (origin === "storage" && header !== undefined);
      });
    },
    async close(): Promise<void> {
      this.release();
      await Promise.all([api.close(), storage.close()]);
    },
  };
}
