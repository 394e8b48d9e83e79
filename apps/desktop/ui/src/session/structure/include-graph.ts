import { resolveInclude } from "@/latex/outline/include-target";
import { readPackages } from "@/latex/scan/document";
import { Scanner } from "@/latex/scan/scanner";

const INPUT_COMMANDS = ["input", "include", "subfile", "InputIfFileExists"];

/** The project paths that `text` brings in as inputs or packages, in order; they need not exist. */
export function includesOf(text: string, root: string | null): string[] {
  const scanner = new Scanner(text);
  const inputs = [...scanner.commands(INPUT_COMMANDS, "om")].map(({ from, args }) => ({
    from,
    target: args[0].code,
  }));
  const packages = readPackages(scanner).map(({ command, name }) => ({
    from: command.from,
    target: `${name}.sty`,
  }));
  return [...inputs, ...packages]
    .filter(({ target }) => !target.includes("\\"))
    .sort((a, b) => a.from - b.from)
    .flatMap(({ target }) => resolveInclude(target, root) ?? []);
}

/** The files in the order TeX reaches them from `root`, then the others by path. */
export function readingOrder(
  files: Iterable<string>,
  root: string | null,
  includes: (path: string) => readonly string[],
): string[] {
  const unvisited = new Set(files);
  const order: string[] = [];
  const visit = (path: string) => {
    if (!unvisited.delete(path)) return;
    order.push(path);
    includes(path).forEach(visit);
  };
  if (root !== null) visit(root);
  return [...order, ...[...unvisited].sort()];
}
