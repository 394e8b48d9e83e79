import { expect, test, vi } from "vitest";
import { PendingEdits } from "./pending-edits";

test("a flush waits for every writer still held, past one that fails, and skips those released", async () => {
  const edits = new PendingEdits();
  const written: string[] = [];
  const slow = () => new Promise<void>((done) => setTimeout(() => done(void written.push("slow"))));
  const failing = () => Promise.reject(new Error("disk full"));
  const released = vi.fn();
  edits.hold(slow);
  edits.hold(failing);
  edits.hold(released);
  edits.hold(() => written.push("cell"));
  edits.release(released);
  const errors = vi.spyOn(console, "error").mockImplementation(() => {});

  await edits.flush();
  expect(written.sort()).toEqual(["cell", "slow"]);
  expect(released).not.toHaveBeenCalled();
  expect(errors).toHaveBeenCalledTimes(1);
  errors.mockRestore();
});

test.each([
  ["joins while another writes", false, ["field", "panel"]],
  // A panel with a change waiting, and a field of it typed into since.
  ["joins again once it had written", true, ["panel", "field", "panel"]],
])(
  "a flush asks a writer that %s, as a field's write may have it",
  async (_how, panelWaiting, order) => {
    const edits = new PendingEdits();
    const written: string[] = [];
    const panel = () => {
      edits.release(panel);
      written.push("panel");
    };
    const field = () => {
      edits.release(field);
      written.push("field");
      edits.hold(panel);
    };
    if (panelWaiting) edits.hold(panel);
    edits.hold(field);

    await edits.flush();
    expect(written).toEqual(order);
  },
);

test("a flush ends though a writer joins anew with every write", async () => {
  const edits = new PendingEdits();
  let writes = 0;
  const restless = () => {
    writes++;
    edits.hold(restless);
  };
  edits.hold(restless);
  const errors = vi.spyOn(console, "error").mockImplementation(() => {});

  await edits.flush();
  expect(writes).toBeGreaterThan(1);
  expect(writes).toBeLessThan(20);
  expect(errors).toHaveBeenCalledTimes(1);
  errors.mockRestore();
});
