import paper from "@test/papers/field-notes.tex?raw";
import { expect, it } from "vitest";
import { readBlocks } from "./read-blocks";

const prefixes = Array.from(paper, (_, length) => paper.slice(0, length));

it("blocks keep their parts in order and stay inside their parents, whatever is missing", () => {
  const withGaps = Array.from(paper, (_, at) => paper.slice(0, at) + paper.slice(at + 1));
  const faulty = [...prefixes, ...withGaps].filter((text) =>
    readBlocks(text).some((block, _, blocks) => {
      const outer = blocks[block.parent] ?? { from: 0, to: text.length };
      const { from, beginTo, headTo, bodyFrom, bodyTo, footFrom, endFrom, to } = block;
      const positions = [
        outer.from,
        from,
        beginTo,
        headTo,
        bodyFrom,
        bodyTo,
        footFrom,
        endFrom,
        to,
        outer.to,
      ];
      return positions.some((position, index) => position < positions[index - 1]);
    }),
  );
  expect(faulty).toEqual([]);
});
