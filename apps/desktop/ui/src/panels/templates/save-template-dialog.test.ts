// @vitest-environment jsdom
import type { TemplateInfo, TemplatesService } from "@/bridge/templates";
import { flushSync, mount, unmount } from "svelte";
import { expect, onTestFinished, test, vi } from "vitest";
import SaveTemplateDialog from "./SaveTemplateDialog.svelte";

test("Cancel waits while the template is being saved, since it is saved all the same", async () => {
  let saved!: (template: TemplateInfo) => void;
  const saveProject = vi.fn(() => new Promise<TemplateInfo>((resolve) => (saved = resolve)));
  const templates = { saveProject } as unknown as TemplatesService;
  const onClose = vi.fn();
  const view = mount(SaveTemplateDialog, {
    target: document.body,
    props: { project: "/home/ada/thesis", projectName: "thesis", templates, onClose },
  });
  onTestFinished(() => unmount(view));
  const button = (text: string) =>
    [...document.querySelectorAll("button")].find((b) => b.textContent?.trim() === text);
  flushSync();

  button("Save template")!.click();
  flushSync();
  expect(saveProject).toHaveBeenCalledWith("/home/ada/thesis", "thesis", "");
  expect(button("Cancel")!.disabled).toBe(true);
  saved({ name: "thesis" } as TemplateInfo);
  await vi.waitFor(() => expect(document.body.textContent).toContain('"thesis" is saved.'));
  expect(onClose).not.toHaveBeenCalled();
});
