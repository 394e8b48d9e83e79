import type { ActionId } from "@/settings/actions";

/** What the sidebar asks of the window around it. */
export interface SidebarActions {
  run(action: ActionId): void;
  isEnabled(action: ActionId): boolean;
  openProject(folder: string): void;
  openPlace(path: string, line: number): Promise<void>;
  showProblems(): void;
}
