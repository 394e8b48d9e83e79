/** Where a rendered picture lies, from the marks it reported (TeX points). */

export interface Point {
  x: number;
  y: number;
}

/** "name:x,y" marks by name. */
export function readMarks(marks: readonly string[]): Map<string, Point> {
  const points = new Map<string, Point>();
  for (const mark of marks) {
    const match = /^(.*):(-?[\d.]+),(-?[\d.]+)$/.exec(mark);
    if (match) points.set(match[1], { x: Number(match[2]), y: Number(match[3]) });
  }
  return points;
}

/** The picture's size in TeX points: from its corners with a margin of 4, else the SVG's box. */
export function pictureSize(marks: readonly string[], svg: string | null): Point | null {
  const points = readMarks(marks);
  const sw = points.get("sw");
  const ne = points.get("ne");
  if (sw && ne && ["ex", "ey", "o"].every((name) => points.has(name))) {
    return { x: ne.x - sw.x + 8, y: ne.y - sw.y + 8 };
  }
  const box =
    svg && /viewBox\s*=\s*["']\s*[-\d.]+[\s,]+[-\d.]+[\s,]+([\d.]+)[\s,]+([\d.]+)/.exec(svg);
  return box ? { x: (Number(box[1]) * 72.27) / 72, y: (Number(box[2]) * 72.27) / 72 } : null;
}
