import type { Point } from "./column";
import { clampScale } from "./zoom";

/** A zoom in progress: the scale it has reached and the point of the content that stays put. */
export interface Pinching {
  scale: number;
  origin: Point;
}

export interface PinchTarget {
  /** The scale to start from; null while there is nothing to zoom. */
  scale(): number | null;
  /** Called at every step, to show the scale cheaply. */
  step(pinching: Pinching): void;
  /** Called once the steps have paused. The target calls `stop` when it shows the scale for good. */
  settle(pinching: Pinching): void;
}

/** WebKit's own event for two fingers on a touchpad or screen. */
interface GestureEvent extends MouseEvent {
  scale: number;
}

const SETTLE_MS = 180;
const PIXELS_PER_LINE = 16;
const PIXELS_PER_E_FOLD = 100;

/** Continuous zooming with Ctrl and the wheel, or with a touch gesture. */
export class Pinch {
  current: Pinching | null = null;
  readonly #container: HTMLElement;
  readonly #target: PinchTarget;
  #gestureStartScale: number | null = null;
  #timer: ReturnType<typeof setTimeout> | undefined;

  /** Listens until `signal` is aborted. */
  constructor(container: HTMLElement, target: PinchTarget, signal: AbortSignal) {
    this.#container = container;
    this.#target = target;
    const on = <Kind extends Event>(type: string, handle: (event: Kind) => void) =>
      container.addEventListener(type, handle as EventListener, { passive: false, signal });
    on<WheelEvent>("wheel", (event) => this.#onWheel(event));
    on("gesturestart", (event) => {
      event.preventDefault();
      this.#gestureStartScale = target.scale();
    });
    on<GestureEvent>("gesturechange", (event) => {
      event.preventDefault();
      const start = this.#gestureStartScale;
      if (start !== null) this.#step(start * event.scale, event);
    });
    on("gestureend", () => (this.#gestureStartScale = null));
  }

  stop(): void {
    clearTimeout(this.#timer);
    this.current = null;
  }

  #onWheel(event: WheelEvent): void {
    const scale = this.#target.scale();
    if (!event.ctrlKey || scale === null) return;
    event.preventDefault();
    if (this.#gestureStartScale !== null) return;
    const unit = event.deltaMode === event.DOM_DELTA_LINE ? PIXELS_PER_LINE : 1;
    this.#step(scale * Math.exp((-event.deltaY * unit) / PIXELS_PER_E_FOLD), event);
  }

  #step(scale: number, pointer: MouseEvent): void {
    const origin = this.current?.origin ?? this.#contentPoint(pointer);
    this.current = { scale: clampScale(scale), origin };
    this.#target.step(this.current);
    this.#settleSoon();
  }

  #settleSoon(): void {
    clearTimeout(this.#timer);
    this.#timer = setTimeout(() => this.#settle(), SETTLE_MS);
  }

  #settle(): void {
    if (this.#gestureStartScale !== null) return this.#settleSoon();
    if (this.current) this.#target.settle(this.current);
  }

  #contentPoint({ clientX, clientY }: MouseEvent): Point {
    const { left, top } = this.#container.getBoundingClientRect();
    const { scrollLeft, scrollTop, clientLeft } = this.#container;
    return { x: clientX - left - clientLeft + scrollLeft, y: clientY - top + scrollTop };
  }
}
