/** What the command that shows a file in the system's file manager is called here. */
export const REVEAL_LABEL = "Show in File Manager";
