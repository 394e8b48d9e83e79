/** Orvu's diagram theme, as Mermaid's theme variables and as custom properties of a drawing. */

export const DIAGRAM_THEME = {
  background: "#ffffff",
  foreground: "#1d1d1b",
  muted: "#5f5e58",
  line: "#1d1d1b",
  surface: "#f4f3ef",
  surfaceAlt: "#e7e5de",
  border: "#8a8880",
  accent: "#8f5c00",
  font: "Helvetica, Arial, 'Segoe UI', sans-serif",
  mono: "Menlo, Consolas, Courier, monospace",
  radius: "4px",
  series: ["#3f6fb5", "#c8792b", "#4f9a5e", "#b8483d", "#7c5ba6", "#8a6a4b", "#c56a9c", "#6b7a85"],
};

const theme = DIAGRAM_THEME;

/** The theme in Mermaid's own names. */
export function mermaidThemeVariables(): Record<string, string> {
  const series = Object.fromEntries(
    theme.series.flatMap((colour, index) => [
      [`pie${index + 1}`, colour],
      [`cScale${index}`, colour],
      [`git${index}`, colour],
    ]),
  );
  return {
    background: theme.background,
    mainBkg: theme.surface,
    primaryColor: theme.surface,
    secondaryColor: theme.surfaceAlt,
    tertiaryColor: theme.surface,
    primaryTextColor: theme.foreground,
    secondaryTextColor: theme.muted,
    tertiaryTextColor: theme.muted,
    textColor: theme.foreground,
    titleColor: theme.foreground,
    primaryBorderColor: theme.border,
    secondaryBorderColor: theme.border,
    tertiaryBorderColor: theme.border,
    nodeBorder: theme.border,
    clusterBkg: theme.surfaceAlt,
    clusterBorder: theme.border,
    lineColor: theme.line,
    edgeLabelBackground: theme.background,
    actorBkg: theme.surface,
    actorBorder: theme.border,
    actorTextColor: theme.foreground,
    signalColor: theme.line,
    signalTextColor: theme.foreground,
    labelBoxBkgColor: theme.surfaceAlt,
    labelBoxBorderColor: theme.border,
    noteBkgColor: theme.surfaceAlt,
    noteBorderColor: theme.accent,
    noteTextColor: theme.foreground,
    activationBorderColor: theme.accent,
    activationBkgColor: theme.surfaceAlt,
    fontFamily: theme.font,
    ...series,
  };
}

/** The theme as custom properties, for a drawing's container. */
export function themeProperties(): Record<string, string> {
  const named: [string, string][] = [
    ["background", theme.background],
    ["foreground", theme.foreground],
    ["muted", theme.muted],
    ["line", theme.line],
    ["surface", theme.surface],
    ["surface-alt", theme.surfaceAlt],
    ["border", theme.border],
    ["accent", theme.accent],
    ["font", theme.font],
    ["mono", theme.mono],
    ["radius", theme.radius],
    ...theme.series.map((colour, index): [string, string] => [`series-${index + 1}`, colour]),
  ];
  return Object.fromEntries(named.map(([name, value]) => [`--diagram-${name}`, value]));
}

export function themeStyle(): string {
  return Object.entries(themeProperties())
    .map(([name, value]) => `${name}:${value}`)
    .join(";");
}
