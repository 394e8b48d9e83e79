/// <reference lib="webworker" />
import { buffersOf } from "./synctex-map";
import type { SyncTexAnswer, SyncTexRequest } from "./synctex";
import { readSyncTexTables } from "./synctex-reader";

const scope = self as unknown as DedicatedWorkerGlobalScope;

/** Reads one SyncTeX file, hands its tables over, and is ended by the page. */
scope.onmessage = async ({ data }: MessageEvent<SyncTexRequest>) => {
  let answer: SyncTexAnswer;
  try {
    answer = { tables: await readSyncTexTables(data.gzipped, data.places) };
  } catch (failure) {
    answer = { failure: String(failure) };
  }
  scope.postMessage(answer, "tables" in answer ? buffersOf(answer.tables) : []);
};
