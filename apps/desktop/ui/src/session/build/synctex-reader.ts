import { projectPathOf, type BuildPlaces } from "./printed-paths";
import { SyncTexTablesBuilder, type LineBox, type SyncTexTables } from "./synctex-map";

const SCALED_POINTS_PER_PDF_POINT = 65781.76;
const INPUT = /^Input:(\d+):(.*)$/;
const SETTING = /^(Unit|Magnification|X Offset|Y Offset):(-?\d+)/;
const RECORD = /^([[(vhxkg$])(\d+),(\d+)(?:,-?\d+)?:(-?\d+),(-?\d+)(?::(-?\d+),(-?\d+),(-?\d+))?/;

/** Reads a compressed SyncTeX file into tables, on this thread. */
export async function readSyncTexTables(
  gzipped: Uint8Array<ArrayBuffer>,
  places: BuildPlaces,
): Promise<SyncTexTables> {
  const text = await gunzipText(gzipped);
  const reader = new SyncTexReader(places);
  for (const [line] of text.matchAll(/[^\r\n]+/g)) reader.read(line);
  return reader.tables.tables();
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
  readonly tables = new SyncTexTablesBuilder();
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
        if (this.#page?.boxes.length) this.tables.addPage(this.#page.number, this.#page.boxes);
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
