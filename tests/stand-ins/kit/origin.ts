import { once } from "node:events";
import * as http from "node:http";
import * as https from "node:https";
import type { AddressInfo } from "node:net";
import { buffer } from "node:stream/consumers";
import type { Authority } from "./authority";
import { sendReply, type Reply } from "./reply";

export interface ReceivedRequest {
  method: string;
  /** Path and query exactly as they were sent. */
  target: string;
  /** By lower-case name. */
  headers: http.IncomingHttpHeaders;
  body: Buffer;
}

/** Answers a request. A promise that is settled later holds the request open until then. */
export type Handler = (request: ReceivedRequest) => Reply | Promise<Reply>;

/** One loopback server on a port of its own. It records every request. */
export class Origin {
  readonly requests: ReceivedRequest[] = [];
  port = 0;
  private readonly server: http.Server;

  private constructor(
    private readonly handler: Handler,
    private readonly authority?: Authority,
  ) {
    this.server = authority ? https.createServer(authority.server) : http.createServer();
    this.server.on("request", (incoming, response) => {
      this.answer(incoming, response).catch((error: Error) => {
        // A client may hang up whenever it likes; anything else is a fault of the stand-in.
        if (!response.destroyed) console.error(error);
        response.destroy();
      });
    });
  }

  /** Serves HTTPS under `authority`, or plain HTTP without one. */
  static async start(handler: Handler, authority?: Authority): Promise<Origin> {
    const origin = new Origin(handler, authority);
    await origin.listen();
    return origin;
  }

  get url(): string {
    return `${this.authority ? "https" : "http"}://127.0.0.1:${this.port}`;
  }

  /** Opens the port; after `close`, the same port again. */
  async listen(): Promise<void> {
    if (this.server.listening) return;
    await once(this.server.listen(this.port, "127.0.0.1"), "listening");
    this.port = (this.server.address() as AddressInfo).port;
  }

  /** Closes the port and cuts every connection, held requests included. */
  async close(): Promise<void> {
    if (!this.server.listening) return;
    this.server.close();
    this.server.closeAllConnections();
    await once(this.server, "close");
  }

  /** The requests so far with their bodies as text, which is how they can travel as JSON. */
  log() {
    return this.requests.map((request) => ({ ...request, body: request.body.toString() }));
  }

  private async answer(incoming: http.IncomingMessage, response: http.ServerResponse) {
    const { method = "", url: target = "", headers } = incoming;
    const request = { method, target, headers, body: await buffer(incoming) };
    this.requests.push(request);
    await sendReply(await this.handler(request), response);
  }
}
