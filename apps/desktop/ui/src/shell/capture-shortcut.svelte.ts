/** Why the system refused the capture shortcut, shown under its setting; null once it holds. */
export const captureShortcut = $state<{ failure: string | null }>({ failure: null });
