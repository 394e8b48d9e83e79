import { fileAddress, folderAddress, languageIdOf, pathOfAddress } from "./addresses";
import { completionItems, type CompletionItem, type ServerPosition } from "./completion-items";
import type { Connection } from "./connection";

/** Builds on save, forward search and chktex are the build's business, not the server's. */
export const SERVER_SETTINGS = {
  build: { onSave: false, forwardSearchAfter: false },
  chktex: { onOpenAndSave: false, onEdit: false },
  diagnosticsDelay: 300,
};

export interface Definition {
  path: string;
  /** 1-based. */
  line: number;
}

function configuration(params: unknown): unknown[] {
  const items = (params as { items?: { section?: string }[] } | null)?.items ?? [];
  return items.map(({ section }) => {
    if (section === "texlab") return SERVER_SETTINGS;
    return section === undefined || section === "" ? { texlab: SERVER_SETTINGS } : null;
  });
}

type Location = {
  uri?: string;
  targetUri?: string;
  range?: { start: ServerPosition };
  targetSelectionRange?: { start: ServerPosition };
};

/** The language server as the editor needs it: the files kept current, completion and jumps. */
export class LanguageClient {
  readonly #connection: Connection;
  readonly #folder: string;
  readonly #versions = new Map<string, number>();

  constructor(connection: Connection, folder: string) {
    this.#connection = connection;
    this.#folder = folder;
  }

  async start(name: string): Promise<void> {
    const connection = this.#connection;
    connection.onRequest("workspace/configuration", configuration);
    connection.onRequest("window/workDoneProgress/create", () => null);
    connection.onRequest("client/registerCapability", () => null);
    const rootUri = folderAddress(this.#folder);
    await connection.request("initialize", {
      processId: null,
      rootUri,
      workspaceFolders: [{ uri: rootUri, name }],
      capabilities: {
        textDocument: {
          synchronization: { didSave: false, dynamicRegistration: false },
          completion: {
            completionItem: { snippetSupport: false, documentationFormat: ["plaintext"] },
          },
          definition: { linkSupport: true },
        },
        workspace: { configuration: true, workspaceFolders: true },
      },
      initializationOptions: {},
    });
    await connection.notify("initialized", {});
  }

  async open(path: string, text: string): Promise<void> {
    if (this.#versions.has(path)) return this.change(path, text);
    this.#versions.set(path, 1);
    await this.#connection.notify("textDocument/didOpen", {
      textDocument: { uri: this.#address(path), languageId: languageIdOf(path), version: 1, text },
    });
  }

  async change(path: string, text: string): Promise<void> {
    const version = this.#versions.get(path);
    if (version === undefined) return this.open(path, text);
    this.#versions.set(path, version + 1);
    await this.#connection.notify("textDocument/didChange", {
      textDocument: { uri: this.#address(path), version: version + 1 },
      contentChanges: [{ text }],
    });
  }

  async complete(
    path: string,
    position: ServerPosition,
    before: string,
  ): Promise<CompletionItem[]> {
    const answer = await this.#connection.request("textDocument/completion", {
      textDocument: { uri: this.#address(path) },
      position,
    });
    return completionItems(answer, before);
  }

  async definition(path: string, position: ServerPosition): Promise<Definition | null> {
    const answer = (await this.#connection.request("textDocument/definition", {
      textDocument: { uri: this.#address(path) },
      position,
    })) as Location | Location[] | null;
    const location = Array.isArray(answer) ? answer[0] : answer;
    const address = location?.targetUri ?? location?.uri;
    const start = (location?.targetSelectionRange ?? location?.range)?.start;
    const target = address === undefined ? null : pathOfAddress(this.#folder, address);
    return target !== null && start ? { path: target, line: start.line + 1 } : null;
  }

  /**
   * Asks the server to end; it is told to exit and the connection closes however the request
   * went. A server that doesn't hear is stopped by the core all the same.
   */
  async shutdown(): Promise<void> {
    const ignore = () => undefined;
    await this.#connection.request("shutdown", null).catch(ignore);
    await this.#connection.notify("exit", null).catch(ignore);
    this.#connection.close();
  }

  #address(path: string): string {
    return fileAddress(this.#folder, path);
  }
}
