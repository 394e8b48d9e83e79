import type { Channel } from "./channel";

export const CLOSED = "The language server connection is closed.";

/** A failure that the server answered. */
export class ResponseError extends Error {
  constructor(
    readonly code: number,
    message: string,
  ) {
    super(message);
  }
}

type Handler = (params: unknown) => unknown;

interface Pending {
  resolve(result: unknown): void;
  reject(failure: unknown): void;
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** JSON-RPC over a channel: requests matched to their answers by id, and the server's requests. */
export class Connection {
  readonly #channel: Channel;
  readonly #pending = new Map<number, Pending>();
  readonly #requestHandlers = new Map<string, Handler>();
  readonly #notificationHandlers = new Map<string, Handler>();
  readonly #unsubscribe: (() => void)[];
  #nextId = 1;
  #closed = false;

  constructor(channel: Channel) {
    this.#channel = channel;
    this.#unsubscribe = [
      channel.subscribe((text) => this.#receive(text)),
      // A dead server answers nothing: its pending requests would wait for ever.
      channel.onExit(() => this.close()),
    ];
  }

  get closed(): boolean {
    return this.#closed;
  }

  async request(method: string, params: unknown): Promise<unknown> {
    if (this.#closed) throw new Error(CLOSED);
    const id = this.#nextId++;
    const answer = new Promise((resolve, reject) => this.#pending.set(id, { resolve, reject }));
    // The server may die while the message is still on its way; the caller hears of it below.
    answer.catch(() => undefined);
    try {
      await this.#channel.send(JSON.stringify({ jsonrpc: "2.0", id, method, params }));
    } catch (failure) {
      this.#pending.delete(id);
      throw failure;
    }
    return answer;
  }

  async notify(method: string, params: unknown): Promise<void> {
    if (this.#closed) return;
    await this.#channel.send(JSON.stringify({ jsonrpc: "2.0", method, params }));
  }

  onRequest(method: string, handler: Handler): void {
    this.#requestHandlers.set(method, handler);
  }

  onNotification(method: string, handler: Handler): void {
    this.#notificationHandlers.set(method, handler);
  }

  close(): void {
    if (this.#closed) return;
    this.#closed = true;
    for (const unsubscribe of this.#unsubscribe) unsubscribe();
    for (const { reject } of this.#pending.values()) reject(new Error(CLOSED));
    this.#pending.clear();
  }

  #receive(text: string): void {
    let message: unknown;
    try {
      message = JSON.parse(text);
    } catch {
      return;
    }
    if (!isObject(message)) return;
    if (typeof message.method !== "string") return this.#settle(message);
    if ("id" in message) void this.#answer(message.id, message.method, message.params);
    else this.#notificationHandlers.get(message.method)?.(message.params);
  }

  #settle({ id, error, result }: Record<string, unknown>): void {
    const pending = typeof id === "number" ? this.#pending.get(id) : undefined;
    if (!pending) return;
    this.#pending.delete(id as number);
    if (isObject(error) && Object.keys(error).length > 0) {
      pending.reject(new ResponseError(Number(error.code), String(error.message ?? "")));
    } else pending.resolve(result ?? null);
  }

  async #answer(id: unknown, method: string, params: unknown): Promise<void> {
    let reply: object;
    try {
      const result = await this.#requestHandlers.get(method)?.(params);
      reply = { jsonrpc: "2.0", id, result: result ?? null };
    } catch (failure) {
      const message = failure instanceof Error ? failure.message : String(failure);
      reply = { jsonrpc: "2.0", id, error: { code: -32603, message } };
    }
    // The server may be gone by now; it asked, and nobody waits for the answer.
    await this.#channel.send(JSON.stringify(reply)).catch(() => undefined);
  }
}
