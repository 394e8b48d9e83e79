import { whenInputIsShown } from "@/kit/input-first";
import { WorkerRequests } from "@/kit/worker-requests";
import { TEXT_READERS, type TextAnswer, type TextReader, type TextRequest } from "./text-readers";

/** Reads a text elsewhere; null when that can't be done, and the page reads it itself. */
export type Aside<Result> = (text: string, path: string) => Promise<Result | null>;

interface FileReading<Result> {
  text: string;
  result: Result;
  /** The newer text that is being read aside. */
  asked?: string;
}

/**
 * A reactive reader of one file's text at a time that reads a changed text aside, in a worker, and
 * answers the file's last reading until the new one has come: in a long file the reading takes
 * tens of milliseconds, which a key typed meanwhile would otherwise wait for. The first reading of
 * a file is done at once. An answer for a text that has since changed again is dropped.
 */
export class ReadAside<Result> {
  #answers = $state(0);
  readonly #files = new Map<string, FileReading<Result>>();

  constructor(
    readonly read: (text: string, path: string) => Result,
    readonly aside: Aside<Result> | null,
  ) {}

  get = (text: string, path: string): Result => {
    void this.#answers;
    const file = this.#files.get(path);
    if (!file || !this.aside) {
      if (file?.text === text) return file.result;
      const result = this.read(text, path);
      this.#files.set(path, { text, result });
      return result;
    }
    if (file.text !== text && file.asked !== text) this.#ask(file, path, text, this.aside);
    return file.result;
  };

  #ask(file: FileReading<Result>, path: string, text: string, aside: Aside<Result>): void {
    file.asked = text;
    const take = async (result: Result | null) => {
      await whenInputIsShown();
      if (file.asked !== text || this.#files.get(path) !== file) return;
      file.text = text;
      file.result = result ?? this.read(text, path);
      file.asked = undefined;
      this.#answers++;
    };
    aside(text, path).then(take, () => take(null));
  }
}

/** One worker for the whole page, started when first needed. */
const readerWorker = new WorkerRequests<Omit<TextRequest, "id">, TextAnswer>(
  () => new Worker(new URL("./text-readers.worker.ts", import.meta.url), { type: "module" }),
);

/**
 * Reads with `reader` in Orvu's worker, the paths that a text names taken from the main file `root`;
 * null where there is no worker, so that the page reads itself.
 */
export function inWorker<Reader extends TextReader>(
  reader: Reader,
  root: string | null = null,
): Aside<ReturnType<(typeof TEXT_READERS)[Reader]>> | null {
  if (!readerWorker.port()) return null;
  return async (text, path) => {
    const answer = await readerWorker.ask({ reader, text, path, root });
    if (answer && "failure" in answer) throw new Error(answer.failure);
    return (answer?.result ?? null) as ReturnType<(typeof TEXT_READERS)[Reader]> | null;
  };
}
