import { Desktop } from "../tests/e2e/harness/desktop";
import { Orvu } from "../tests/e2e/harness/orvu";
import { median, type Figure } from "./runner/figure";

const PAPER = `\\documentclass{article}\n\\begin{document}\n${"A paragraph.\n\n".repeat(500)}\\end{document}\n`;

/** An upper bound, since it includes the time that the driver takes to attach. */
async function launchTime(desktop: Desktop): Promise<number> {
  const launched = performance.now();
  const orvu = await Orvu.start(desktop, { project: { "main.tex": PAPER } });
  await orvu.find(".cm-content[contenteditable=true]");
  const time = performance.now() - launched;
  await orvu.quit();
  return time;
}

export default async function* (): AsyncIterable<Figure> {
  const desktop = await Desktop.start();
  try {
    const times: number[] = [];
    while (times.length < 5) times.push(await launchTime(desktop));
    yield {
      name: "from launch to an editable project",
      value: median(times),
      unit: "ms",
      target: 1500,
    };
  } finally {
    await desktop.stop();
  }
}
