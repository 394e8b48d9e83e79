import { clamp } from "@/kit/numbers";
import { readStoredText, storeText } from "@/kit/storage";
import { ViewHost } from "../views/view-host.svelte";

const WIDE_WINDOW = 1100;
const SIDEBAR_WIDTH = 236;
const PANEL_WIDTH = 320;
const EDITOR_MIN_WIDTH = 360;
export const PREVIEW_MIN_WIDTH = 320;

const WIDTH_KEY = "preview-width";
const RATIO_KEY = "preview-ratio-narrow";
const DEFAULT_WIDTH = 500;
const DEFAULT_RATIO = 0.5;

function storedBetween(key: string, above: number, below: number): number | null {
  const value = Number(readStoredText(key));
  return value > above && value < below ? value : null;
}

/** Which columns the main window shows, and how wide. */
export class Layout {
  windowWidth = $state(WIDE_WINDOW);
  previewShown = $state(true);
  problemsOpen = $state(false);
  /** The side panel: at most one is open. */
  readonly panel = new ViewHost();

  #pinned = $state(true);
  #floating = $state(false);
  #previewWidth = $state(storedBetween(WIDTH_KEY, 0, Infinity) ?? DEFAULT_WIDTH);
  #previewRatio = $state(storedBetween(RATIO_KEY, 0.2, 0.8) ?? DEFAULT_RATIO);

  get wide(): boolean {
    return this.windowWidth >= WIDE_WINDOW;
  }

  get sidebarDocked(): boolean {
    return this.wide && this.#pinned;
  }

  get sidebarFloats(): boolean {
    return this.#floating && !this.sidebarDocked;
  }

  get sidebarShown(): boolean {
    return this.sidebarDocked || this.sidebarFloats;
  }

  get panelDocked(): boolean {
    const taken = SIDEBAR_WIDTH + PANEL_WIDTH + (this.previewShown ? PREVIEW_MIN_WIDTH : 0);
    const fits = this.sidebarDocked && this.windowWidth - taken >= EDITOR_MIN_WIDTH;
    return this.panel.id !== null && fits;
  }

  get panelFloats(): boolean {
    return this.panel.id !== null && !this.panelDocked;
  }

  get previewMaxWidth(): number {
    const taken = (this.sidebarDocked ? SIDEBAR_WIDTH : 0) + (this.panelDocked ? PANEL_WIDTH : 0);
    return Math.max(PREVIEW_MIN_WIDTH, this.windowWidth - EDITOR_MIN_WIDTH - taken);
  }

  get previewWidth(): number {
    const wanted = this.wide ? this.#previewWidth : this.windowWidth * this.#previewRatio;
    return clamp(Math.round(wanted), PREVIEW_MIN_WIDTH, this.previewMaxWidth);
  }

  get previewDefaultWidth(): number {
    return this.wide ? DEFAULT_WIDTH : this.windowWidth * DEFAULT_RATIO;
  }

  resizeWindow(width: number): void {
    this.windowWidth = width;
    if (this.sidebarDocked) this.#floating = false;
  }

  resizePreview(width: number): void {
    if (this.wide) this.#previewWidth = width;
    else this.#previewRatio = width / this.windowWidth;
  }

  rememberPreviewWidth(): void {
    if (this.wide) storeText(WIDTH_KEY, String(Math.round(this.#previewWidth)));
    else storeText(RATIO_KEY, this.#previewRatio.toFixed(3));
  }

  toggleSidebar(): void {
    if (!this.sidebarShown) return this.showSidebar();
    if (this.wide) this.#pinned = false;
    this.#floating = false;
  }

  showSidebar(): void {
    if (this.wide) {
      this.#pinned = true;
    } else {
      this.#floating = true;
      // The other panels stand beside the sidebar; the document settings give way to it.
      if (this.panel.id === "document") this.panel.close();
    }
  }

  showProblems(): void {
    this.previewShown = true;
    this.problemsOpen = true;
  }

  hideFloatingSidebar(): void {
    this.#floating = false;
  }

  /** Closes what lies over the editor. */
  closeFloating(): void {
    if (this.panelFloats) this.panel.close();
    this.hideFloatingSidebar();
  }

  /**
   * Closes what Escape closes next; false when nothing was open. A problem list out of sight, in a
   * hidden preview or under the research board (`covered`), is left for when it shows again.
   */
  dismiss(covered = false): boolean {
    if (this.sidebarFloats || this.panelFloats) this.closeFloating();
    else if (this.problemsOpen && this.previewShown && !covered) this.problemsOpen = false;
    else return false;
    return true;
  }

  /** Closes everything that belongs to a project. */
  leaveProject(): void {
    this.panel.close();
    this.hideFloatingSidebar();
    this.problemsOpen = false;
  }
}
