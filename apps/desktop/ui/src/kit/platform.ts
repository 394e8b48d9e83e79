/** Whether Orvu runs on macOS, where Command stands for Ctrl and chords show as symbols. */
export function isMac(): boolean {
  return /Mac/.test(navigator.platform);
}
