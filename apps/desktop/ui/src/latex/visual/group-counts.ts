// How many `{…}` the commands take that the rich modes know, by command name.
import counts from "./group-counts.json";

type GroupCounts = ReadonlyMap<string, number>;

/** They configure something and print nothing. */
export const SETUP_COMMANDS: GroupCounts = new Map(Object.entries(counts.setup));

/** They affect the layout in a way that isn't drawn. */
export const HIDDEN_COMMANDS: GroupCounts = new Map(Object.entries(counts.hidden));

/** Their last group is ordinary text. */
export const WRAPPER_COMMANDS: GroupCounts = new Map(Object.entries(counts.wrappers));

/** The commands of siunitx. */
export const UNIT_COMMANDS: GroupCounts = new Map(Object.entries(counts.units));

/** Blocks mode shows what these say, without the braces. */
export const SHOWN_ARGUMENTS: GroupCounts = new Map(Object.entries(counts.shownArguments));
