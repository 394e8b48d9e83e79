import { compileTex } from "@test/tex";
import { expect, test } from "vitest";
import { readSyncTex } from "./synctex";
import { buffersOf, SyncTexMap } from "./synctex-map";
import { readSyncTexTables } from "./synctex-reader";

const INCLUDING = {
  "main.tex": String.raw`\synctex=1 \documentclass{article}
      \begin{document}
      Front.\newpage
      \input{parts/a}
      \end{document}`,
  "parts/a.tex": "Left half of a line\nand its right half.\n\n%\n%\n%\nAnother paragraph.\n",
};

test("a real SyncTeX file maps both ways, also for an included file", async () => {
  const { folder, syncTex } = await compileTex(INCLUDING);
  const places = { projectDir: folder, shadowDir: `${folder}/shadow`, rootDir: "", aliases: [] };
  const map = await readSyncTex(syncTex!, places);
  expect(map.pageCount).toBe(2);

  const { page, rects } = map.forward("parts/a.tex", 1)!;
  const [{ x, y, width, height }] = rects;
  expect([page, Math.round(x), Math.round(width)]).toEqual([2, 134, 344]);
  expect(map.inverse(2, x + 45, y + height / 2)).toEqual({ file: "parts/a.tex", line: 1 });
  expect(map.inverse(2, x + 140, y - 2)).toEqual({ file: "parts/a.tex", line: 2 });

  expect(map.forward("parts/a.tex", 5), "the later of two equally near lines").toEqual(
    map.forward("parts/a.tex", 7),
  );
  expect(map.forward("parts/a.tex", 40)).toBeNull();
  expect(map.forward("other.tex", 1)).toBeNull();
  expect(map.inverse(3, x, y)).toBeNull();
});

test("tables handed over from a worker answer as before, and one line the same target", async () => {
  const { folder, syncTex } = await compileTex(INCLUDING);
  const places = { projectDir: folder, shadowDir: `${folder}/shadow`, rootDir: "", aliases: [] };
  const tables = await readSyncTexTables(syncTex!, places);
  const here = new SyncTexMap(tables);
  const expected = [here.forward("parts/a.tex", 1), here.inverse(2, 200, 150)];
  expect(expected[1]).toEqual({ file: "parts/a.tex", line: 7 });

  const moved = new SyncTexMap(structuredClone(tables, { transfer: buffersOf(tables) }));
  expect(tables.markX.length, "no copy is left behind").toBe(0);
  expect([moved.forward("parts/a.tex", 1), moved.inverse(2, 200, 150)]).toEqual(expected);
  expect(moved.forward("parts/a.tex", 2)).toBe(moved.forward("parts/a.tex", 2));
});

test("a click on the last line of an included chapter lands in the chapter", async () => {
  const { folder, syncTex } = await compileTex({
    "main.tex": String.raw`\synctex=1 \documentclass{report}
      \begin{document}
      \include{chapters/one}
      \end{document}`,
    "chapters/one.tex":
      "\\chapter{Tides}\nThe tide comes in twice a day, pulled by the moon and a little by\n" +
      "the sun, and the sea rises along every shore of the bay until the\n" +
      "marsh is under water and the birds have gone.\n",
  });
  const places = { projectDir: folder, shadowDir: `${folder}/shadow`, rootDir: "", aliases: [] };
  const map = await readSyncTex(syncTex!, places);
  const { page, rects } = map.forward("chapters/one.tex", 4)!;
  const last = rects.at(-1)!;
  expect(map.inverse(page, last.x + 3, last.y + last.height / 2)).toEqual({
    file: "chapters/one.tex",
    line: 4,
  });
});
