import { readFile } from "node:fs/promises";
import type { ServerResponse } from "node:http";
import { brotliCompressSync, gzipSync } from "node:zlib";

/** An answer, described as plain data so that the core's tests can send it as JSON. */
export interface Reply {
  /** 200 when absent. */
  status?: number;
  /** They win over the computed "Content-Length" and "Content-Encoding", so a reply can lie. */
  headers?: Record<string, string>;
  body?: string | Buffer;
  /** The body is this file's content instead. */
  file?: string;
  /** The body is sent this many times over. */
  repeat?: number;
  encoding?: "gzip" | "br";
  /** Announces no length: the body comes in chunks until it ends. */
  chunked?: boolean;
  /** Goes silent, or cuts the connection, before the head or halfway through the body. */
  fault?: "stall-head" | "stall-body" | "cut-head" | "cut-body";
}

export function jsonReply(value: unknown, status = 200): Reply {
  return { status, headers: { "Content-Type": "application/json" }, body: JSON.stringify(value) };
}

export function redirectReply(location: string, status = 302): Reply {
  return { status, headers: { Location: location } };
}

export async function sendReply(reply: Reply, response: ServerResponse): Promise<void> {
  if (reply.fault === "stall-head") return;
  if (reply.fault === "cut-head") return void response.destroy();

  const body = await encodedBody(reply);
  if (!reply.chunked) response.setHeader("Content-Length", body.length);
  if (reply.encoding) response.setHeader("Content-Encoding", reply.encoding);
  response.writeHead(reply.status ?? 200, reply.headers);
  if (!reply.fault) return void response.end(body);

  response.write(body.subarray(0, Math.floor(body.length / 2)), () => {
    if (reply.fault === "cut-body") response.destroy();
  });
}

async function encodedBody({ body = "", file, repeat = 1, encoding }: Reply): Promise<Buffer> {
  const piece = file ? await readFile(file) : Buffer.from(body);
  const whole = Buffer.alloc(piece.length * repeat, piece.length > 0 ? piece : 0);
  if (encoding === "gzip") return gzipSync(whole);
  return encoding === "br" ? brotliCompressSync(whole) : whole;
}
