import { pickFile } from "@/bridge/dialogs";
import { tell } from "@/kit/questions.svelte";
import { isInside, relativePath } from "@/latex/scan/paths";
import type { Project } from "../project.svelte";

const TITLE = "Replace image";
const IMAGES = { name: "Images", extensions: ["pdf", "png", "jpg", "jpeg", "eps", "svg"] };

/** Lets the user choose a picture of the project. Answers it as `\includegraphics` names it. */
export async function pickReplacementImage({ dir, rootFolder }: Project): Promise<string | null> {
  const picked = await pickFile({ title: TITLE, defaultPath: dir, filters: [IMAGES] });
  if (picked === null) return null;
  if (isInside(picked, dir)) return relativePath(rootFolder, picked.slice(dir.length + 1));
  const advice = "Pick an image inside the project folder, or add it to the project first.";
  await tell(TITLE, advice, "warning");
  return null;
}
