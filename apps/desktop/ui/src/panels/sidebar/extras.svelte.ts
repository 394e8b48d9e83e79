import type { FileStatus } from "../file-tree/git-marks";

/** A line of the footer that opens a view when it is pressed. */
export interface FooterRow {
  readonly label: string;
  readonly value: string;
  /** Says more than the line, on hover. */
  readonly title?: string;
  open(): void;
}

export interface ResearchButton {
  readonly cards: number;
  /** Whether the research board is showing. */
  readonly shown: boolean;
  toggle(): void;
}

/** What other features show in a project's sidebar. Each part appears once it is set. */
export class SidebarExtras {
  research = $state.raw<ResearchButton | null>(null);
  sync = $state.raw<FooterRow | null>(null);
  layout = $state.raw<FooterRow | null>(null);
  fileStatuses = $state.raw<ReadonlyMap<string, FileStatus>>(new Map());
}
