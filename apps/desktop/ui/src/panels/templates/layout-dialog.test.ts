// @vitest-environment jsdom
import type { TemplateInfo, TemplatesService } from "@/bridge/templates";
import { flushSync, mount, unmount } from "svelte";
import { expect, onTestFinished, test, vi } from "vitest";
import LayoutDialog from "./LayoutDialog.svelte";
import type { Creation } from "./layout-chooser.svelte";

const template = (id: string): TemplateInfo => ({
  id,
  name: id,
  description: "",
  kind: "project",
  className: null,
  classOptions: [],
  bibliographyStyle: null,
  files: ["main.tex"],
  createdAt: "2024-05-01T09:30:00Z",
});

/** Opens the dialog for a new project; with templates, on "Your templates". */
async function openDialog(templates: Partial<TemplatesService>, creation: Partial<Creation> = {}) {
  const listed = (await templates.list?.())?.length ?? 0;
  const create = { folder: "/home/ada", templates, ...creation } as unknown as Creation;
  const onClose = vi.fn();
  const view = mount(LayoutDialog, {
    target: document.body,
    props: { source: "", biber: true, create, onClose },
  });
  onTestFinished(() => unmount(view));
  flushSync();
  if (listed > 0) {
    await vi.waitFor(() => expect(document.body.textContent).toContain(`Your templates ${listed}`));
    button("Your templates").click();
    flushSync();
  }
  return onClose;
}

function button(text: string): HTMLButtonElement {
  return [...document.querySelectorAll("button")].find((b) =>
    b.textContent?.trim().startsWith(text),
  )!;
}

function field(label: string): HTMLInputElement {
  const row = [...document.querySelectorAll("label")].find(
    (element) => element.querySelector("span")?.textContent === label,
  );
  return row!.querySelector("input")!;
}

function type(input: HTMLInputElement, text: string) {
  input.value = text;
  input.dispatchEvent(new Event("input", { bubbles: true }));
  flushSync();
}

test("a late answer to a rename leaves alone what the user has typed since", async () => {
  let answer!: (renamed: TemplateInfo) => void;
  const rename = vi.fn(() => new Promise<TemplateInfo>((resolve) => (answer = resolve)));
  await openDialog({ list: async () => [template("thesis"), template("letter")], rename });

  type(field("Template name"), "Thesis");
  field("Template name").dispatchEvent(new Event("change", { bubbles: true }));
  type(field("Description"), "Chapters in files");
  answer({ ...template("thesis"), name: "Thesis" });
  await vi.waitFor(() => expect(document.body.textContent).toContain("Thesis settings"));

  expect(rename).toHaveBeenCalledWith("thesis", "Thesis", "");
  expect(field("Description").value).toBe("Chapters in files");
});

test("Cancel waits while a project is being made, since the project comes all the same", async () => {
  let made!: () => void;
  const createFromFiles = vi.fn(() => new Promise<void>((resolve) => (made = resolve)));
  const onClose = await openDialog({ list: async () => [] }, { createFromFiles });

  button("Create project").click();
  await vi.waitFor(() => expect(createFromFiles).toHaveBeenCalled());
  flushSync();
  expect(button("Cancel").disabled).toBe(true);
  made();
  await vi.waitFor(() => expect(onClose).toHaveBeenCalledOnce());
});

test("a template name still being typed is saved when Ctrl+Enter creates the project", async () => {
  const rename = vi.fn(async () => ({ ...template("thesis"), name: "Thesis" }));
  const createProject = vi.fn(async () => "/home/ada/Untitled");
  const openProject = vi.fn(async () => {});
  await openDialog(
    { list: async () => [template("thesis")], rename, createProject },
    { openProject },
  );

  type(field("Template name"), "Thesis");
  field("Template name").dispatchEvent(
    new KeyboardEvent("keydown", { key: "Enter", ctrlKey: true, bubbles: true }),
  );
  await vi.waitFor(() => expect(openProject).toHaveBeenCalled());
  expect(rename).toHaveBeenCalledWith("thesis", "Thesis", "");
});
