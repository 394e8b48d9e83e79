import { type PackageUse, usePackageLine } from "../preamble/packages";

/** Collects the lines of a generated preamble, leaving the user's own packages to the user. */
export class PreambleBuilder {
  private readonly lines: string[] = [];

  constructor(private readonly userPackages: readonly string[]) {}

  userLoads(name: string): boolean {
    return this.userPackages.includes(name);
  }

  /** Loads a package and sets it up with `lines`; does neither when the user loads it. */
  use(name: string, options = "", ...lines: string[]): void {
    if (!this.userLoads(name)) this.add(usePackageLine(name, options), ...lines);
  }

  useAll(packages: readonly (string | PackageUse)[]): void {
    for (const entry of packages) {
      if (typeof entry === "string") this.use(entry);
      else this.use(entry.name, entry.options);
    }
  }

  /** Adds those of `lines` that are not empty. */
  add(...lines: string[]): void {
    this.lines.push(...lines.filter(Boolean));
  }

  toString(): string {
    return this.lines.join("\n");
  }
}
