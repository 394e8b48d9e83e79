import { call } from "./call";

/** How the sources are changed on their way into the archive. */
export interface SubmissionOptions {
  flatten: boolean;
  includeBbl: boolean;
  stripComments: boolean;
}

export interface PlannedFile {
  /** The archive entry's name: relative to the project, with "/" between its parts. */
  path: string;
  /** In bytes, as the entry goes into the archive. */
  size: number;
}

export interface SubmissionPlan {
  /** In the archive's order. */
  files: PlannedFile[];
  totalSize: number;
  warnings: string[];
}

/** Only the three options travel, whatever else the object holds. */
const sent = ({ flatten, includeBbl, stripComments }: SubmissionOptions): SubmissionOptions => ({
  flatten,
  includeBbl,
  stripComments,
});

export const submissionService = {
  /** What the package of the main file `root` would hold, from the files on disk. */
  plan: (project: string, root: string, options: SubmissionOptions) =>
    call<SubmissionPlan>("submission_plan", { project, root, options: sent(options) }),
  /** Plans afresh and writes the archive to `target`; answers the package's size. */
  write: (project: string, root: string, options: SubmissionOptions, target: string) =>
    call<number>("submission_write", { project, root, options: sent(options), target }),
};
