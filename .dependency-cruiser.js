const ROOT = "^apps/desktop/ui/src";

/** From the bottom up: an area may import from its own layer and from those below. */
const LAYERS = [
  ["latex"],
  ["bridge", "kit"],
  ["settings"],
  ["session"],
  ["editor", "preview", "panels", "git", "research"],
  ["shell"],
];

const within = (areas) => `${ROOT}/(${areas.join("|")})/`;

const layerRules = LAYERS.slice(0, -1).map((areas, index) => ({
  name: `${areas.join("-")}-imports-from-above`,
  severity: "error",
  from: { path: within(areas), pathNot: "\\.test\\.ts$" },
  to: { path: within(LAYERS.slice(index + 1).flat()) },
}));

export default {
  forbidden: [
    ...layerRules,
    {
      name: "circle",
      comment: "Types vanish in the build, and a component may draw itself.",
      severity: "error",
      from: { path: "(.+)" },
      to: { circular: true, pathNot: "$1", viaOnly: { dependencyTypesNot: ["type-only"] } },
    },
    {
      name: "text-models-are-pure",
      severity: "error",
      from: { path: within(["latex"]) },
      to: { path: "node_modules/(svelte|@codemirror/view)/" },
    },
    {
      name: "calls-outside-the-bridge",
      comment: "Commands are called through a typed service in bridge/.",
      severity: "error",
      from: { pathNot: [within(["bridge"]), "\\.test\\.ts$", "/test-support/"] },
      to: { path: `${ROOT}/bridge/call\\.ts$` },
    },
  ],
  options: {
    doNotFollow: { path: "node_modules" },
    tsConfig: { fileName: "tsconfig.json" },
    tsPreCompilationDeps: true,
    enhancedResolveOptions: {
      exportsFields: ["exports"],
      conditionNames: ["browser", "import", "default"],
    },
  },
};
