import { compileTex } from "@test/tex";
import { expect, test } from "vitest";
import { ACTIONS } from "@/settings/actions";
import { chordLabel } from "@/settings/chords";
import reserved from "@/settings/reserved-chords.json";
import { fingerprint } from "./fingerprint";
import { GUIDE_PICTURES, GUIDE_TEXTS } from "./guide-files";

test("the guide builds with every reference and citation resolved", async () => {
  const files = Object.fromEntries<string | Uint8Array>([
    ...GUIDE_TEXTS.map(({ path, contents }) => [path, contents] as const),
    ...GUIDE_PICTURES.map(({ path, bytes = [] }) => [path, new Uint8Array(bytes)] as const),
  ]);
  const build = await compileTex(files, { resolve: true });
  expect(build.errors).toEqual([]);
  expect(build.log.match(/^.*(Warning|Overfull|Underfull).*/gm)).toBeNull();
  expect(build.text).toContain("Welcome to Orvu");
  expect(build.text).toContain("A mathematical theory of communication");
});

test("every chord that the guide teaches exists", () => {
  const chords = [...ACTIONS.flatMap(({ chord }) => chord ?? []), ...Object.keys(reserved)];
  const taught = GUIDE_TEXTS.flatMap(({ contents }) => contents.match(/Ctrl\+[\w+/]+/g) ?? []);
  expect(chords.map(chordLabel)).toEqual(expect.arrayContaining(taught));
});

test("the fingerprint ignores order and line endings, but not an edit or a lost file", () => {
  const original = fingerprint(GUIDE_TEXTS);
  const [first, ...rest] = GUIDE_TEXTS;
  const withFirst = (contents: string) => fingerprint([...rest, { ...first, contents }]);
  expect(original).toMatch(/^10:[0-9a-f]{8}$/);
  expect(withFirst(first.contents.replaceAll("\n", "\r\n"))).toBe(original);
  expect(withFirst(`${first.contents} `)).not.toBe(original);
  expect(fingerprint(rest)).not.toBe(original);
});
