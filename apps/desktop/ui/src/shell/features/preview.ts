import { failureText } from "@/bridge/failure";
import { tell } from "@/kit/questions.svelte";
import type Preview from "@/preview/Preview.svelte";
import type { Handler } from "../actions/registry";
import type { App } from "../app.svelte";
import type { Workspace } from "../workspace/workspace.svelte";

function onPane(act: (preview: Preview) => unknown): Handler<Workspace> {
  return {
    run(workspace) {
      const preview = workspace.showPreview();
      return preview && act(preview);
    },
  };
}

function onPdf(act: (preview: Preview) => unknown): Handler<Workspace> {
  return { ...onPane(act), enabled: ({ session }) => session.build.pdf !== null };
}

async function cleanBuild({ session }: Workspace): Promise<void> {
  try {
    await session.build.cleanAndRebuild();
  } catch (failure) {
    await tell("Clean failed", `Couldn't clean the build files: ${failureText(failure)}`);
  }
}

export default function preview({ actions, palette }: App): void {
  actions.addForProject({
    build: { run: ({ session }) => session.build.buildNow() },
    "clean-build": { run: cleanBuild },
    preview: {
      run: ({ layout }) => void (layout.previewShown = !layout.previewShown),
      checked: ({ layout }) => layout.previewShown,
      palette: ({ layout }) => ({ label: layout.previewShown ? "Hide preview" : "Show preview" }),
    },
    reveal: onPane((pane) => pane.reveal()),
    benchmark: onPane((pane) => pane.runBenchmark()),
    "pdf-search": onPdf((pane) => pane.openSearch()),
    "pdf-zoom-in": onPdf((pane) => pane.zoomIn()),
    "pdf-zoom-out": onPdf((pane) => pane.zoomOut()),
    "pdf-zoom-reset": onPdf((pane) => pane.zoomReset()),
    "pdf-export": onPdf((pane) => pane.exportPdf()),
    "pdf-print": onPdf((pane) => pane.print()),
  });

  palette.push({
    place: { after: "history" },
    entries: (workspace) =>
      workspace.session.build.problems.length === 0
        ? []
        : [
            {
              id: "problems",
              group: "Run",
              label: "Show problems",
              run: () => workspace.showProblems(),
            },
          ],
  });
}
