/**
 * The shadow of the pages, painted once into a picture that every page frames itself with.
 *
 * WebKit draws a box shadow anew for each frame that changes anything in the window, and its
 * small blur over a whole page took some 15 ms per page shown: every keystroke, and every
 * "Building..." in the preview's header, waited for all of them. A picture is only copied.
 */

/** How far a shadow may reach beyond the page, and how far into it a corner's shadow fades. */
const SHADOW_REACH = 64;
/** The page in the picture, as large as it must be for its corners to shade as a real page's. */
const INNER = 2 * SHADOW_REACH + 1;

/** One shadow of a computed `box-shadow`. */
export interface Shadow {
  color: string;
  x: number;
  y: number;
  blur: number;
  spread: number;
}

/** The shadows of a computed `box-shadow` value, such as "rgba(0, 0, 0, 0.08) 0px 1px 2px 0px". */
export function parseShadows(computed: string): Shadow[] {
  if (computed === "none") return [];
  return splitOutsideParentheses(computed).flatMap((part) => {
    if (/\binset\b/.test(part)) return [];
    const color = /(?:rgba?|hsla?|color|oklch|oklab|lab|lch)\([^)]*\)|#[0-9a-f]+|\b[a-z]+\b/i.exec(
      part.replace(/-?[\d.]+px/g, ""),
    )?.[0];
    const [x = 0, y = 0, blur = 0, spread = 0] = [...part.matchAll(/(-?[\d.]+)px/g)].map(
      ([, length]) => Number(length),
    );
    return color ? [{ color, x, y, blur, spread }] : [];
  });
}

function splitOutsideParentheses(text: string): string[] {
  const parts: string[] = [];
  let depth = 0;
  let start = 0;
  for (const [index, character] of [...text].entries()) {
    if (character === "(") depth++;
    else if (character === ")") depth--;
    else if (character === "," && depth === 0) {
      parts.push(text.slice(start, index));
      start = index + 1;
    }
  }
  parts.push(text.slice(start));
  return parts.map((part) => part.trim()).filter(Boolean);
}

/** A `border-image` that frames a page with `shadows`, or "none" when it can't be painted. */
export function shadowFrame(shadows: readonly Shadow[], pixelRatio: number): string {
  const picture = shadowPicture(shadows, pixelRatio);
  if (!picture) return "none";
  // Each slice holds the reach outside the page and as much again inside it, which is clear.
  const slice = 2 * SHADOW_REACH;
  return `url("${picture}") ${slice * pixelRatio} / ${slice}px / ${SHADOW_REACH}px`;
}

/** A picture of `shadows` around a page, with the page itself left clear. */
function shadowPicture(shadows: readonly Shadow[], pixelRatio: number): string {
  const size = (INNER + 2 * SHADOW_REACH) * pixelRatio;
  const canvas = Object.assign(document.createElement("canvas"), { width: size, height: size });
  const context = canvas.getContext("2d");
  if (!context) return "";
  context.scale(pixelRatio, pixelRatio);
  // The last shadow lies lowest, as in CSS.
  for (const { color, x, y, blur, spread } of shadows.toReversed()) {
    Object.assign(context, {
      shadowColor: color,
      shadowBlur: blur * pixelRatio,
      shadowOffsetX: x * pixelRatio,
      shadowOffsetY: y * pixelRatio,
      fillStyle: "#000",
    });
    const at = SHADOW_REACH - spread;
    context.fillRect(at, at, INNER + 2 * spread, INNER + 2 * spread);
  }
  // A box's shadow never shows beneath the box.
  context.clearRect(SHADOW_REACH, SHADOW_REACH, INNER, INNER);
  return canvas.toDataURL("image/png");
}

/**
 * Keeps `container`'s `--pdf-page-shadow` a picture of `--shadow-page` in the present theme,
 * until `signal` aborts.
 */
export function followPageShadow(container: HTMLElement, signal: AbortSignal): void {
  const probe = Object.assign(document.createElement("div"), { className: "pdf-shadow-probe" });
  container.append(probe);
  let drawn = "";
  const draw = () => {
    const computed = getComputedStyle(probe).boxShadow;
    const key = `${computed} ${devicePixelRatio}`;
    if (key === drawn || !probe.isConnected) return;
    drawn = key;
    container.style.setProperty(
      "--pdf-page-shadow",
      shadowFrame(parseShadows(computed), devicePixelRatio),
    );
  };
  draw();
  // The theme is an attribute of the root, or the system's choice when it has none.
  const themes = new MutationObserver(draw);
  themes.observe(document.documentElement, { attributes: true });
  const scheme = matchMedia("(prefers-color-scheme: dark)");
  scheme.addEventListener("change", draw, { signal });
  signal.addEventListener("abort", () => {
    themes.disconnect();
    probe.remove();
  });
}
