import { failureText } from "@/bridge/failure";
import { notices } from "@/kit/notices.svelte";

/**
 * Runs something the user asked for. A failure that it doesn't report itself becomes a notice
 * instead of getting lost. Answers what `work` answered at once.
 */
export function reportingFailure(work: () => unknown): unknown {
  const report = (failure: unknown) => notices.hint(failureText(failure));
  try {
    const result = work();
    if (result instanceof Promise) result.catch(report);
    return result;
  } catch (failure) {
    report(failure);
    return undefined;
  }
}
