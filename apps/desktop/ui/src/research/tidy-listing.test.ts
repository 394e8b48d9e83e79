import { expect, test } from "vitest";
import { listedCounts } from "./tidy-listing";

test.each([
  { listed: 0, counts: [0, 0, 0] },
  { listed: 4, counts: [3, 1, 0] },
  { listed: 5, counts: [3, 2, 0] },
  { listed: 100, counts: [3, 2, 4] },
])("listing $listed cards fills the proposals from the top: $counts", ({ listed, counts }) => {
  const proposals = [
    ["a", "b", "c"],
    ["d", "e"],
    ["f", "g", "h", "i"],
  ].map((cards) => ({ cards }));
  expect(listedCounts(proposals, listed)).toEqual(counts);
});
