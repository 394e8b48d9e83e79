import type { BuildPlaces } from "./printed-paths";
import { SyncTexMap, type SyncTexTables } from "./synctex-map";
import { readSyncTexTables } from "./synctex-reader";

/** What the reading worker is sent. */
export interface SyncTexRequest {
  gzipped: Uint8Array<ArrayBuffer>;
  places: BuildPlaces;
}

/** What it answers: the tables, or why it failed. */
export type SyncTexAnswer = { tables: SyncTexTables } | { failure: string };

/**
 * Reads a compressed SyncTeX file in a worker that ends with the reading, so that the garbage of
 * a thesis's hundreds of thousands of records goes with it rather than staying on the page's heap.
 * Where no worker can start it reads here. Rejects as soon as `signal` is aborted.
 */
export async function readSyncTex(
  gzipped: Uint8Array<ArrayBuffer>,
  places: BuildPlaces,
  signal?: AbortSignal,
): Promise<SyncTexMap> {
  const tables =
    (await readInWorker({ gzipped, places }, signal)) ?? (await readSyncTexTables(gzipped, places));
  signal?.throwIfAborted();
  return new SyncTexMap(tables);
}

/** Answers null when no worker could do it. */
function readInWorker(
  request: SyncTexRequest,
  signal?: AbortSignal,
): Promise<SyncTexTables | null> {
  if (typeof Worker !== "function") return Promise.resolve(null);
  signal?.throwIfAborted();
  const worker = new Worker(new URL("./synctex.worker.ts", import.meta.url), { type: "module" });
  return new Promise<SyncTexTables | null>((resolve, reject) => {
    const end = () => {
      worker.terminate();
      signal?.removeEventListener("abort", abort);
    };
    const abort = () => {
      end();
      reject(signal?.reason);
    };
    signal?.addEventListener("abort", abort);
    worker.onmessage = ({ data }: MessageEvent<SyncTexAnswer>) => {
      end();
      if ("tables" in data) resolve(data.tables);
      else reject(new Error(data.failure));
    };
    worker.onerror = () => {
      end();
      resolve(null);
    };
    // Copied rather than handed over: a worker that fails to start leaves the reading to this page.
    worker.postMessage(request);
  });
}
