/** The page header's ways into the project, taken from the facets of the file's state. */
import type { EditorState } from "@codemirror/state";
import { HeaderProvider } from "@/latex/header/header";
import { editorHost, fileSetup, projectData } from "../../context";
import { setDefinitionIn } from "../definitions";

export function headerProvider(state: EditorState): HeaderProvider {
  const host = state.facet(editorHost);
  return new HeaderProvider({
    path: () => state.facet(fileSetup).path,
    definitions: () => state.facet(projectData).definitions,
    bibFiles: () => state.facet(projectData).bibFiles,
    openLayout: () => host?.shell.openDocumentSettings?.(),
    openDefinition: ({ path, line }) => void host?.open(path, line),
    editDefinition: ({ macro, path }, body) => setDefinitionIn(state, path, macro, body),
  });
}

/** Whether the document settings can be opened from here, so that no button leads nowhere. */
export function opensDocumentSettings(state: EditorState): boolean {
  return state.facet(editorHost)?.shell.openDocumentSettings !== undefined;
}
