import { once } from "node:events";
import { connect, createServer } from "node:net";
import { waitFor } from "./wait";

// A port that the system hands out (listening on 0) may be handed to a neighbouring test in the
// moment between our check and the program's own bind, and the driver then talks to the wrong
// program. Each worker takes its ports from a range of its own, below the ephemeral range.
const FIRST_PORT = 20_000;
const PORTS_PER_WORKER = 400;
const worker = Number(process.env.VITEST_POOL_ID ?? "1");
// Two test runs on one machine have workers of the same number: start apart within the range.
let next = Math.floor(Math.random() * PORTS_PER_WORKER);

export async function freePort(): Promise<number> {
  for (let tried = 0; tried < PORTS_PER_WORKER; ++tried) {
    const port = FIRST_PORT + worker * PORTS_PER_WORKER + (next++ % PORTS_PER_WORKER);
    if (await isFree(port)) return port;
  }
  throw new Error(`Worker ${worker} has no free port left.`);
}

async function isFree(port: number): Promise<boolean> {
  const server = createServer();
  const listening = await new Promise<boolean>((settle) => {
    server.once("listening", () => settle(true));
    server.once("error", () => settle(false));
    server.listen(port, "127.0.0.1");
  });
  if (listening) await once(server.close(), "close");
  return listening;
}

export async function waitForPort(port: number, owner: string): Promise<void> {
  await waitFor(`${owner} to listen`, async () => {
    const socket = connect(port, "127.0.0.1");
    await once(socket, "connect");
    return socket.destroy();
  });
}
