import { TimeSlice } from "@/kit/time-slice";
import { projectPathOf, type BuildPlaces } from "./printed-paths";
import { SyncTexMap, type LineBox } from "./synctex-map";

const SCALED_POINTS_PER_PDF_POINT = 65781.76;
const SLICE_MS = 4;
const INPUT = /^Input:(\d+):(.*)$/;
const SETTING = /^(Unit|Magnification|X Offset|Y Offset):(-?\d+)/;
const RECORD = /^([[(vhxkg$])(\d+),(\d+)(?:,-?\d+)?:(-?\d+),(-?\d+)(?::(-?\d+),(-?\d+),(-?\d+))?/;

/**
 * Reads a compressed SyncTeX file. A thesis has hundreds of thousands of records, so the work is
 * cut into slices that leave room for typing; it rejects as soon as `signal` is aborted.
 */
export async function readSyncTex(
  gzipped: Uint8Array<ArrayBuffer>,
  places: BuildPlaces,
  signal?: AbortSignal,
): Promise<SyncTexMap> {
  const text = await gunzipText(gzipped);
  const reader = new SyncTexReader(places);
  const slice = new TimeSlice(SLICE_MS);
  await slice.pause();
  for (const [line] of text.matchAll(/[^\r\n]+/g)) {
    reader.read(line);
    if (line[0] !== "}") continue;
    await slice.pauseIfSpent();
    signal?.throwIfAborted();
  }
  return reader.map;
}

function gunzipText(bytes: Uint8Array<ArrayBuffer>): Promise<string> {
  const stream = new Response(bytes).body!.pipeThrough(new DecompressionStream("gzip"));
  return new Response(stream).text();
}

interface OpenBox {
  vertical: boolean;
  /** The typeset line that takes the marks made inside this box. */
  enclosing: LineBox | undefined;
}

class SyncTexReader {
  readonly map = new SyncTexMap();
  readonly #places: BuildPlaces;
  readonly #inputs = new Map<string, string>();
  readonly #settings: Record<string, number> = {
    Unit: 1,
    Magnification: 1000,
    "X Offset": 0,
    "Y Offset": 0,
  };
  #page: { number: number; boxes: LineBox[]; open: OpenBox[] } | null = null;

  constructor(places: BuildPlaces) {
    this.#places = places;
  }

  read(line: string): void {
    switch (line[0]) {
      case "{":
        this.#page = { number: Number(line.slice(1)), boxes: [], open: [] };
        break;
      case "}":
        if (this.#page?.boxes.length) this.map.addPage(this.#page.number, this.#page.boxes);
        this.#page = null;
        break;
      case "]":
      case ")":
        this.#page?.open.pop();
        break;
      default: {
        const record = RECORD.exec(line);
        if (record) this.#record(record);
        else this.#declaration(line);
      }
    }
  }

  #declaration(line: string): void {
    const setting = SETTING.exec(line);
    if (setting) this.#settings[setting[1]] = Number(setting[2]);
    const input = INPUT.exec(line);
    const path = input && projectPathOf(input[2], this.#places);
    if (path) this.#inputs.set(input[1], path);
  }

  #record([, kind, tag, line, left, baseline, width = "0", height = "0", depth = "0"]: string[]) {
    if (!this.#page) return;
    const { boxes, open } = this.#page;
    const parent = open.at(-1);
    let enclosing = parent?.enclosing;
    const x = this.#points(+left + this.#settings["X Offset"]);

    if (kind === "(" && (!parent || parent.vertical)) {
      const y = this.#points(+baseline + this.#settings["Y Offset"] - +height);
      const rect = { x, y, width: this.#points(+width), height: this.#points(+height + +depth) };
      boxes.push((enclosing = { rect, marks: [] }));
    }
    if (kind === "(" || kind === "[") open.push({ vertical: kind === "[", enclosing });

    const file = this.#inputs.get(tag);
    if (file && kind !== "[") enclosing?.marks.push({ x, file, line: +line });
  }

  #points(units: number): number {
    const { Unit, Magnification } = this.#settings;
    return (units * Unit * Magnification) / 1000 / SCALED_POINTS_PER_PDF_POINT;
  }
}
