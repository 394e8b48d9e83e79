import type { PandocStatus } from "@/bridge/pandoc";

/** What the Pandoc row says; `failure` is the message of a status or removal that failed. */
export function pandocStatusText(status: PandocStatus | null, failure: string | null): string {
  if (failure) return failure;
  if (!status) return "Checking...";
  const { installed } = status;
  if (installed?.origin === "orvu") {
    return `Pandoc ${installed.version}, downloaded by Orvu. Used for Pandoc templates.`;
  }
  if (installed) {
    return `Pandoc ${installed.version} in ${installed.path}. Used for Pandoc templates.`;
  }
  const size = status.downloadBytes
    ? `, a download of about ${Math.round(status.downloadBytes / 1_000_000)} MB`
    : "";
  return `Not installed. Pandoc templates need it${size}.`;
}

/** A missing Pandoc is offered for download where there is one for this computer. */
export function offersPandocInstall(status: PandocStatus | null): boolean {
  return status !== null && status.installed === null && status.downloadBytes !== null;
}
