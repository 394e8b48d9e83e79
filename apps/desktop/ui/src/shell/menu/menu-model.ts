import { openUrl } from "@/bridge/app";
import type { MenuEntry } from "@/kit/menu/entries";
import { fileName, parentFolder } from "@/kit/paths";
import { isActionId, type ActionId } from "@/settings/actions";
import { recentProjects } from "@/settings/recent-projects.svelte";
import type { Theme } from "@/settings/schema";
import { keysOf, settings } from "@/settings/store.svelte";
import type { Handler } from "../actions/registry";
import { reportingFailure } from "../actions/report-failure";
import menuBar from "./menu-bar.json";

const HELP_ADDRESS = "https://tug.org/";
const RECENT = "recent:";

/** An item, or a submenu whose groups are drawn with separators between them. */
interface MenuNode {
  id: string;
  label: string;
  groups?: MenuNode[][];
}

export interface MenuContext {
  actions: {
    find(id: ActionId): Handler | null;
    isEnabled(id: ActionId): boolean;
    run(id: ActionId): boolean;
  };
  projects: { open(folder: string): Promise<unknown>; quit(): Promise<void> };
}

function themeItem(theme: Theme): Handler {
  return {
    run: () => settings.update("theme", theme),
    checked: () => settings.current.theme === theme,
  };
}

/** The items that are no actions: they have no chord and no palette entry. */
function plainItems({ actions, projects }: MenuContext): Partial<Record<string, Handler>> {
  return {
    "clear-recent": {
      run: () => recentProjects.clear(),
      enabled: () => recentProjects.folders.length > 0 && actions.isEnabled("open-folder"),
    },
    "reopen-last": {
      run: () => settings.toggle("reopenLastProject"),
      checked: () => settings.current.reopenLastProject,
    },
    quit: { run: () => projects.quit() },
    help: { run: () => openUrl(HELP_ADDRESS) },
    "theme:system": themeItem("system"),
    "theme:light": themeItem("light"),
    "theme:dark": themeItem("dark"),
  };
}

function recentEntries({ actions }: MenuContext): MenuEntry[] {
  const { folders } = recentProjects;
  return folders.map((folder) => {
    const name = fileName(folder);
    const isShared = folders.some((other) => other !== folder && fileName(other) === name);
    const label = isShared ? `${name} (${fileName(parentFolder(folder))})` : name;
    return { id: RECENT + folder, label, disabled: !actions.isEnabled("open-folder") };
  });
}

function entriesOfNode({ id, label, groups }: MenuNode, context: MenuContext): MenuEntry[] {
  if (id === "recent-projects") return recentEntries(context);
  if (groups) {
    const children = entriesOfGroups(groups, context);
    return children.length > 0 ? [{ id, label, children }] : [];
  }
  const isAction = isActionId(id);
  const handler = isAction ? context.actions.find(id) : plainItems(context)[id];
  if (!handler) return [];
  return [
    {
      id,
      label: handler.menuLabel?.() ?? label,
      keys: isAction ? keysOf(id) : null,
      checked: handler.checked?.(),
      disabled: isAction ? !context.actions.isEnabled(id) : handler.enabled?.() === false,
    },
  ];
}

function entriesOfGroups(groups: MenuNode[][], context: MenuContext): MenuEntry[] {
  return groups
    .map((group) => group.flatMap((node) => entriesOfNode(node, context)))
    .filter((group) => group.length > 0)
    .flatMap(([first, ...rest], index) => [{ ...first, separated: index > 0 }, ...rest]);
}

/** The menu bar as it stands now, without the actions that aren't offered and without gaps. */
export function menuEntries(context: MenuContext): MenuEntry[] {
  return entriesOfGroups(menuBar, context);
}

export function menuSelected(id: string, context: MenuContext): void {
  if (isActionId(id)) context.actions.run(id);
  else if (id.startsWith(RECENT)) void context.projects.open(id.slice(RECENT.length));
  else reportingFailure(() => plainItems(context)[id]?.run());
}
