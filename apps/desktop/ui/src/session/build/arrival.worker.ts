/// <reference lib="webworker" />
import { ARRIVAL_READERS, type ArrivalMessage, type ArrivalReply } from "./arrival";

const scope = self as unknown as DedicatedWorkerGlobalScope;

/** Reads what the builds bring for the page, which keeps this worker for as long as it runs. */
scope.onmessage = async ({ data: { id, reader, request } }: MessageEvent<ArrivalMessage>) => {
  let reply: ArrivalReply;
  try {
    reply = { id, result: await ARRIVAL_READERS[reader](request as never) };
  } catch (failure) {
    reply = { id, failure: String(failure) };
  }
  scope.postMessage(reply);
};
