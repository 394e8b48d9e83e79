import { prefersReducedMotion } from "@/kit/motion";

/** How long the camera takes to move for a command. */
export const CAMERA_MS = 360;

interface Camera {
  x: number;
  y: number;
  zoom: number;
}

/**
 * Moves a camera for a command: over 360 ms, eased, unless the system asks for reduced motion.
 * Moves the user makes directly (wheel, drags) set the camera at once and stop a move in flight.
 */
export class CameraMotion<C extends Camera> {
  /** Where the camera is going while a move is in flight. */
  aim: C | null = null;
  private frame: number | null = null;

  constructor(
    private readonly current: () => C,
    private readonly set: (camera: C) => void,
  ) {}

  move(target: C): void {
    const reduced = typeof matchMedia !== "function" || prefersReducedMotion();
    this.stop();
    const from = this.current();
    if (reduced || typeof requestAnimationFrame !== "function") {
      this.set(target);
      return;
    }
    this.aim = target;
    let start: number | null = null;
    const step = (now: number) => {
      start ??= now;
      const t = Math.min(1, (now - start) / CAMERA_MS);
      if (t >= 1) {
        this.frame = null;
        this.aim = null;
        this.set(target);
        return;
      }
      const eased = 1 - (1 - t) ** 3;
      const between = (a: number, b: number) => a + (b - a) * eased;
      this.set({
        ...target,
        x: between(from.x, target.x),
        y: between(from.y, target.y),
        zoom: between(from.zoom, target.zoom),
      });
      this.frame = requestAnimationFrame(step);
    };
    this.frame = requestAnimationFrame(step);
  }

  /** Ends a move in flight where it is. */
  stop(): void {
    if (this.frame !== null) cancelAnimationFrame(this.frame);
    this.frame = null;
    this.aim = null;
  }
}

/** The board's own bars cover this much of the view at the top and the bottom. */
export const VIEW_INSET = 64;
/** The detail or tidy panel covers this much of the view on the right while it is open. */
export const PANEL_INSET = 412;

/** The part of the view, in screen points from its top left, that nothing covers. */
export interface InsetView {
  left: number;
  top: number;
  width: number;
  height: number;
}

/** `top` grows past the usual inset when the board's header wraps onto a second row. */
export function insetView(
  viewport: { width: number; height: number },
  right: number,
  top = VIEW_INSET,
): InsetView {
  return {
    left: 0,
    top,
    width: Math.max(1, viewport.width - right),
    height: Math.max(1, viewport.height - top - VIEW_INSET),
  };
}

/** The centre of the inset view, around which the zoom buttons and keys scale. */
export const insetCentre = (view: InsetView) => ({
  x: view.left + view.width / 2,
  y: view.top + view.height / 2,
});

/**
 * The camera that shows `bounds` whole, padded by `pad`, centred in the inset view, at a zoom of
 * at most 1 and at least `minZoom`.
 */
export function fittingCamera(
  bounds: { x: number; y: number; width: number; height: number },
  view: InsetView,
  pad: number,
  minZoom: number,
): Camera {
  const zoom = Math.max(
    minZoom,
    Math.min(1, view.width / (bounds.width + 2 * pad), view.height / (bounds.height + 2 * pad)),
  );
  const centre = insetCentre(view);
  return {
    zoom,
    x: bounds.x + bounds.width / 2 - centre.x / zoom,
    y: bounds.y + bounds.height / 2 - centre.y / zoom,
  };
}

/**
 * The camera moved just enough to show the world rectangle `rect` in the inset view, `margin`
 * screen points clear of its edges, at the same zoom; null when it is shown already.
 */
export function revealingCamera<C extends Camera>(
  camera: C,
  view: InsetView,
  rect: { x: number; y: number; width: number; height: number },
  margin: number,
): C | null {
  const clear = margin / camera.zoom;
  const shift = (start: number, size: number, from: number, length: number) => {
    if (start - clear < from) return start - clear - from;
    if (start + size + clear > from + length) {
      return Math.min(start - clear - from, start + size + clear - from - length);
    }
    return 0;
  };
  const dx = shift(
    rect.x,
    rect.width,
    camera.x + view.left / camera.zoom,
    view.width / camera.zoom,
  );
  const dy = shift(
    rect.y,
    rect.height,
    camera.y + view.top / camera.zoom,
    view.height / camera.zoom,
  );
  return dx === 0 && dy === 0 ? null : { ...camera, x: camera.x + dx, y: camera.y + dy };
}
