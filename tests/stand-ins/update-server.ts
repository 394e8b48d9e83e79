import { once } from "node:events";
import { readFileSync } from "node:fs";
import { createServer, type ServerResponse } from "node:http";

interface Offer {
  manifest: object;
  file: Buffer;
}

/**
 * An update server on a fixed loopback port, as a build was given it. It serves the manifest and
 * the update file; `holdDownload` lets half of the file through and the rest only on `release`.
 */
export async function start(port: number) {
  let offer: Offer | null = null;
  let held: Promise<void> | null = null;
  let release = () => {};
  const requested: string[] = [];

  const server = createServer((request, response) => {
    requested.push(request.url ?? "");
    void answer(request.url ?? "", response);
  });

  async function answer(target: string, response: ServerResponse): Promise<void> {
    if (!offer) return void response.writeHead(204).end();
    if (target === "/updates/latest.json") {
      response.writeHead(200, { "Content-Type": "application/json" });
      return void response.end(JSON.stringify(offer.manifest));
    }
    if (target !== "/files/orvu") return void response.writeHead(404).end();
    const { file } = offer;
    response.writeHead(200, { "Content-Length": file.length });
    if (held) {
      response.write(file.subarray(0, file.length / 2));
      await held;
      return void response.end(file.subarray(file.length / 2));
    }
    response.end(file);
  }

  server.listen(port, "127.0.0.1");
  await once(server, "listening");
  const address = `http://127.0.0.1:${port}`;

  return {
    requested: () => [...requested],

    /** Offers `file`, with the text of its signature file, as `version`. */
    offer(version: string, file: string, signature: string, notes: string): void {
      const platforms = { "linux-x86_64": { url: `${address}/files/orvu`, signature } };
      offer = {
        manifest: { version, notes, date: "2027-01-05T10:00:00Z", platforms },
        file: readFileSync(file),
      };
    },

    holdDownload(): void {
      held = new Promise((resolve) => (release = resolve));
    },

    release(): void {
      release();
      held = null;
    },

    /** Cuts every connection, a held download's included, and serves on. */
    breakConnections(): void {
      server.closeAllConnections();
    },

    async close(): Promise<void> {
      release();
      server.closeAllConnections();
      server.close();
      await once(server, "close");
    },
  };
}
