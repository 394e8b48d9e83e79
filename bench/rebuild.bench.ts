import { execFileSync } from "node:child_process";
import { utimesSync } from "node:fs";
import { join } from "node:path";
import { BUILD, REPOSITORY } from "../tests/e2e/harness/paths";
import { medianTime, type Figure } from "./runner/figure";

function touchAndRebuild(): void {
  const now = new Date();
  utimesSync(join(REPOSITORY, "apps/desktop/main.cpp"), now, now);
  const env = { ...process.env, CCACHE_DISABLE: "1" };
  execFileSync("cmake", ["--build", BUILD, "--target", "orvu"], { env });
}

export default async function* (): AsyncIterable<Figure> {
  const value = (await medianTime(touchAndRebuild, 1)) / 1000;
  yield { name: "rebuilding after a change to one C++ file", value, unit: "s", target: 15 };
}
