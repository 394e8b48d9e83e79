import type { InstallHint, Toolchain } from "@/bridge/toolchain";

const ENGINES = [
  ["pdflatex", "pdfLaTeX"],
  ["xelatex", "XeLaTeX"],
  ["lualatex", "LuaLaTeX"],
] as const;

/** What the TeX distribution row says about the toolchain; null while it is not known. */
export function texStatus(toolchain: Toolchain | null): string {
  if (!toolchain) return "Checking...";
  const { texLive } = toolchain;
  if (texLive) {
    const engines = ENGINES.filter(([key]) => texLive[key]).map(([, name]) => name);
    const speed = !toolchain.fastBuildsSupported
      ? ""
      : toolchain.fastBuilds
        ? " Fast builds are on."
        : " Fast builds need a few more packages.";
    return `${texLive.name} in ${texLive.binDir}, with ${engines.join(", ")}.${speed}`;
  }
  if (toolchain.tectonic) {
    return "Orvu builds with its bundled Tectonic, which downloads packages on first use.";
  }
  return "No TeX distribution found.";
}

export function biberBadge(toolchain: Toolchain | null): string | null {
  if (!toolchain?.texLive) return null;
  return toolchain.biber ? "Biber works" : "Biber unavailable";
}

/** Whether TeX is there with all that Orvu can make of it, so that nothing is left to install. */
export function isComplete(toolchain: Toolchain): boolean {
  return toolchain.texLive !== null && (toolchain.fastBuilds || !toolchain.fastBuildsSupported);
}

export interface InstallOffer {
  title: string;
  text: string;
  hint: InstallHint;
}

/** What the row offers to install, or null when the toolchain is not known or lacks nothing. */
export function installOffer(toolchain: Toolchain | null): InstallOffer | null {
  if (!toolchain || isComplete(toolchain)) return null;
  const { hint } = toolchain;
  const name = hint.distribution;
  if (toolchain.fastBuildsSupported) {
    return {
      title: toolchain.texLive ? "Turn on fast builds" : `Install ${name} for fast builds`,
      text: `With ${name}, Orvu keeps your preamble compiled and an engine warm, so the PDF updates moments after you stop typing.`,
      hint,
    };
  }
  const requires = hint.requires
    ? ` Install ${hint.requires.name} as well, because ${name} needs it to run latexmk.`
    : "";
  return {
    title: `Install ${name}`,
    text: `With ${name}, Orvu builds with a full TeX distribution.${requires}`,
    hint,
  };
}

/** What the row says once an installation has succeeded and TeX is complete. */
export function installedText(toolchain: Toolchain): string {
  const name = toolchain.texLive?.name ?? "TeX";
  return `${name} is installed.${toolchain.fastBuildsSupported ? " Fast builds are on." : ""}`;
}
