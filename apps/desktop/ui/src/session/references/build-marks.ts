import { projectService } from "@/bridge/project";
import {
  readAuxInputs,
  readBblLabels,
  readBibcites,
  readLabels,
  type CitationMark,
} from "@/latex/readers/build-marks";
import { nameOf, withoutExtension } from "@/latex/scan/paths";

const DEEPEST_AUX_INPUT = 4;

/** What the last build printed for each label and each citation key. */
export interface BuildMarks {
  labels: ReadonlyMap<string, string>;
  citationMarks: ReadonlyMap<string, CitationMark>;
}

export async function readBuildMarks(project: string, root: string): Promise<BuildMarks> {
  const job = withoutExtension(nameOf(root));
  const [auxFiles, bbl] = await Promise.all([
    readAuxTree(project, `${job}.aux`, DEEPEST_AUX_INPUT),
    readOutput(project, `${job}.bbl`),
  ]);
  const biblatexMarks = bbl.includes("\\datalist") ? readBblLabels(bbl, auxFiles[0]) : [];
  return {
    labels: new Map(auxFiles.flatMap((aux) => [...readLabels(aux)])),
    citationMarks: new Map([
      ...biblatexMarks,
      ...auxFiles.flatMap((aux) => [...readBibcites(aux)]),
    ]),
  };
}

async function readAuxTree(project: string, file: string, depth: number): Promise<string[]> {
  const aux = await readOutput(project, file);
  const inputs = depth > 0 ? readAuxInputs(aux) : [];
  const nested = await Promise.all(inputs.map((input) => readAuxTree(project, input, depth - 1)));
  return [aux, ...nested.flat()];
}

/** A build need not have written the file, and then it has nothing to tell. */
function readOutput(project: string, file: string): Promise<string> {
  return projectService.readOutput(project, file).then(
    (bytes) => new TextDecoder().decode(bytes),
    () => "",
  );
}
