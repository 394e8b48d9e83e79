import { call, type Arguments } from "./call";
import { listenDuring } from "./events";

export interface TexInstall {
  name: string;
  binDir: string;
  pdflatex: boolean;
  xelatex: boolean;
  lualatex: boolean;
  /** The program exists; `Toolchain.biber` says whether it runs. */
  biber: boolean;
}

export interface InstallStep {
  program: string;
  args: string[];
  then: InstallStep[];
}

/** How to get TeX onto this computer. */
export interface InstallHint {
  distribution: string;
  command: string | null;
  url: string;
  /** Null when Orvu can't install it by itself. */
  installer: InstallStep | null;
  requires: { name: string; url: string } | null;
}

export interface Toolchain {
  texLive: TexInstall | null;
  tectonic: boolean;
  biber: boolean;
  fastBuilds: boolean;
  fastBuildsSupported: boolean;
  hint: InstallHint;
}

export interface MissingPackages {
  packages: string[];
  command: string | null;
  installer: InstallStep | null;
  /** The distribution has no package for at least one of the files. */
  unknown: boolean;
}

export interface PackageInfo {
  name: string;
  description: string;
  /** The names that `\usepackage` takes. */
  files: string[];
  installed: boolean;
}

export interface PackageCatalog {
  source: "texLive" | "builtin";
  packages: PackageInfo[];
}

export type OnInstallerLine = (line: string) => void;

async function install(command: string, args: Arguments, onLine: OnInstallerLine): Promise<void> {
  await listenDuring(
    "tex-install://output",
    ({ line }: { line: string }) => onLine(line),
    () => call(command, args),
  );
}

export const toolchainService = {
  describe: () => call<Toolchain>("toolchain"),
  installTex: (onLine: OnInstallerLine) => install("install_tex", {}, onLine),
  missingPackages: (files: string[]) => call<MissingPackages | null>("missing_packages", { files }),
  installMissing: (files: string[], onLine: OnInstallerLine) =>
    install("install_missing", { files }, onLine),
  packageCatalog: () => call<PackageCatalog>("package_catalog"),
};
