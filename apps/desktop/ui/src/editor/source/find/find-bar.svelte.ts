import type { EditorState } from "@codemirror/state";
import { mount, unmount } from "svelte";
import { keysOf } from "@/settings/store.svelte";
import FindBar from "./FindBar.svelte";
import type { MountFindPanel } from "./panel";
import { findState } from "./state";

/** What the find bar follows of its editor; `version` rises with every update. */
export class FindBarModel {
  version = $state(0);
  replacing = $state(false);
  focusRequest = $state(0);
  focusReplace = $state(false);

  follow(state: EditorState): void {
    const { replacing, focusRequest, focusReplace } = state.field(findState);
    this.version++;
    this.replacing = replacing;
    this.focusRequest = focusRequest;
    this.focusReplace = focusReplace;
  }
}

/** Draws the find bar, with the chords of the actions that its titles name. */
export const mountFindBar: MountFindPanel = (host, controller, view) => {
  const model = new FindBarModel();
  model.follow(view.state);
  const keys = {
    next: keysOf("find-next"),
    previous: keysOf("find-previous"),
    replace: keysOf("replace"),
  };
  const bar = mount(FindBar, { target: host, props: { controller, model, keys } });
  return {
    update: (update) => model.follow(update.state),
    destroy: () => void unmount(bar),
  };
};
