/// <reference lib="webworker" />
import { TEXT_READERS, type TextAnswer, type TextRequest } from "./text-readers";

const scope = self as unknown as DedicatedWorkerGlobalScope;

/** Reads one text at a time for the page, which keeps this worker for as long as it runs. */
scope.onmessage = ({ data: { id, reader, text, path, root } }: MessageEvent<TextRequest>) => {
  let answer: TextAnswer;
  try {
    answer = { id, result: TEXT_READERS[reader](text, path, root) };
  } catch (failure) {
    answer = { id, failure: String(failure) };
  }
  scope.postMessage(answer);
};
