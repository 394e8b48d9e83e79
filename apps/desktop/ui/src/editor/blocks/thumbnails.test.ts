import { expect, test } from "vitest";
import { thumbnailCandidates } from "./thumbnails";

test.each([
  [" ././a.PNG ", ["paper/a.PNG"]],
  ["v1.2", ["paper/v1.2.pdf", "paper/v1.2.png", "paper/v1.2.jpg", "paper/v1.2.jpeg"]],
  ["a.eps", []],
  ["/etc/a.png", []],
  ["\\figures/a.png", []],
])("the graphic %j may be %j", (name, paths) => {
  expect(thumbnailCandidates(name, "paper/main.tex")).toEqual(paths);
});
