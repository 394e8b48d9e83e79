import { once } from "node:events";
import { connect, createServer, type AddressInfo } from "node:net";
import { waitFor } from "./wait";

export async function freePort(): Promise<number> {
  const server = createServer().listen(0, "127.0.0.1");
  await once(server, "listening");
  const { port } = server.address() as AddressInfo;
  await once(server.close(), "close");
  return port;
}

export async function waitForPort(port: number, owner: string): Promise<void> {
  await waitFor(`${owner} to listen`, async () => {
    const socket = connect(port, "127.0.0.1");
    await once(socket, "connect");
    return socket.destroy();
  });
}
