export function prefersReducedMotion(): boolean {
  return matchMedia("(prefers-reduced-motion: reduce)").matches;
}

/** Smooth scrolling, unless the system asks for reduced motion. */
export function gentleScrolling(): ScrollBehavior {
  return prefersReducedMotion() ? "instant" : "smooth";
}
