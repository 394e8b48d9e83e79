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
    const reduced =
      typeof matchMedia !== "function" || matchMedia("(prefers-reduced-motion: reduce)").matches;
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
