/** Runs the benchmarks one after another, so that none disturbs the next. */
import { execFileSync } from "node:child_process";
import { readdirSync } from "node:fs";
import { basename, join } from "node:path";
import { createServer } from "vite";
import { BUILD, REPOSITORY } from "../../tests/e2e/harness/paths";
import type { Benchmark, Figure } from "./figure";

const FOLDER = join(REPOSITORY, "bench");

/** Loaded through Vite, so that a benchmark can import the interface's modules as they are. */
async function* runScript(file: string): AsyncIterable<Figure> {
  const vite = await createServer({
    logLevel: "warn",
    server: { middlewareMode: true, ws: false, watch: null },
    optimizeDeps: { noDiscovery: true },
  });
  try {
    const module = await vite.ssrLoadModule(join(FOLDER, file));
    yield* (module.default as Benchmark)();
  } finally {
    await vite.close();
  }
}

function runProgram(file: string): Figure[] {
  const target = basename(file, ".cpp");
  execFileSync("cmake", ["--build", BUILD, "--target", target], { encoding: "utf8" });
  const lines = execFileSync(join(BUILD, target), { encoding: "utf8" }).trim().split("\n");
  return lines.map((line) => JSON.parse(line) as Figure);
}

function row({ name, value, unit, target, yardstick = "" }: Figure): string {
  const amount = (number: number) => `${Number(number.toPrecision(3))} ${unit}`.padStart(10);
  const verdict = value <= target ? "ok  " : "MISS";
  return `  ${verdict} ${name.padEnd(56)} ${amount(value)}  target ${amount(target)}  ${yardstick}`;
}

const wanted = process.argv[2] ?? "";
const files = readdirSync(FOLDER).filter(
  (file) => /(\.bench\.ts|_bench\.cpp)$/.test(file) && file.includes(wanted),
);
if (files.length === 0) throw new Error(`No benchmark is named like "${wanted}"`);

for (const file of files) {
  console.log(file);
  try {
    for await (const figure of file.endsWith(".ts") ? runScript(file) : runProgram(file)) {
      console.log(row(figure));
      if (figure.value > figure.target) process.exitCode = 1;
    }
  } catch (failure) {
    console.error(failure);
    process.exitCode = 1;
  }
}
