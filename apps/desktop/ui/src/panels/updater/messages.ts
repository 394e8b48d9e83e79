export type UpdateStage = "check" | "download" | "install";

/** A restart is the last step of an install: the new version runs only after it. */
export const RESTART_FAILED =
  "Orvu couldn't restart to finish the update. Try again, or quit Orvu and open it again.";

const SIGNATURE = /signature|minisign|public key/i;
const UNREACHABLE =
  /sending request|dns|connect|timed out|time-out|timeout|network|offline|tls|certificate/i;
const PERMISSION = /permission|denied|read-only|not permitted/i;

/** The sentence that tells the user what a failed step means. */
export function plainMessage(stage: UpdateStage, failure: string): string {
  if (SIGNATURE.test(failure))
    return "The download didn't pass Orvu's signature check, so nothing was installed.";
  if (UNREACHABLE.test(failure))
    return "Orvu couldn't reach the update server. Check your internet connection and try again.";
  if (stage === "check")
    return "The update server sent an answer Orvu couldn't read. Try again later.";
  if (stage === "download") return "The download stopped before it finished. Try again.";
  if (PERMISSION.test(failure))
    return "Orvu doesn't have permission to replace itself. Move Orvu to a folder you can write to, or update it with your package manager.";
  return "Orvu couldn't replace its files. Your current version still works. Try again later.";
}

export const STAGE_TITLES: Record<UpdateStage, string> = {
  check: "Couldn't check for updates",
  download: "Couldn't download the update",
  install: "Couldn't install the update",
};
