import type { TemplateInfo, TemplatesService } from "@/bridge/templates";
import { describe, expect, it, vi } from "vitest";
import { type Creation, LayoutChooser } from "./layout-chooser.svelte";

const template = (id: string, kind: TemplateInfo["kind"]): TemplateInfo => ({
  id,
  name: id,
  description: "",
  kind,
  className: null,
  classOptions: [],
  bibliographyStyle: null,
  files: [],
  createdAt: "2024-05-01T09:30:00Z",
});

function chooserWith(templates: TemplateInfo[], overrides: Partial<TemplatesService> = {}) {
  const service = {
    list: vi.fn(async () => templates),
    rename: vi.fn(),
    remove: vi.fn(async () => null),
    saveProject: vi.fn(),
    importClass: vi.fn(),
    importPandoc: vi.fn(),
    createProject: vi.fn(async () => "/home/ada/sheaves"),
    createFromArchive: vi.fn(async () => "/home/ada/paper"),
    ...overrides,
  } as TemplatesService;
  const creation: Creation = {
    folder: "/home/ada",
    templates: service,
    pickKitFolder: vi.fn(async () => null),
    pickPandocTemplate: vi.fn(async () => null),
    pickArchive: vi.fn(async () => "/home/ada/Downloads/2401.00001.tar.gz"),
    pickLocation: vi.fn(async () => null),
    createFromFiles: vi.fn(async () => {}),
    openProject: vi.fn(async () => {}),
    installPandoc: vi.fn(async () => true),
  };
  return { chooser: new LayoutChooser("", [], true, creation), service, creation };
}

describe("a project from a Pandoc template", () => {
  it("is made once Pandoc is installed, with the same request", async () => {
    const missing = "pandoc-missing:Pandoc templates need Pandoc.";
    const createProject = vi
      .fn<TemplatesService["createProject"]>()
      .mockRejectedValueOnce(missing)
      .mockResolvedValueOnce("/home/ada/sheaves");
    const { chooser, creation } = chooserWith([template("short", "pandoc")], { createProject });
    await chooser.loadTemplates();
    chooser.chooseCategory("templates");
    chooser.name = "sheaves";

    expect(await chooser.submit()).toEqual({ created: true });
    expect(creation.installPandoc).toHaveBeenCalledOnce();
    expect(createProject.mock.calls[1]).toEqual(createProject.mock.calls[0]);
    expect(createProject.mock.calls[0][3]).toEqual({ title: "sheaves", authors: [], date: "" });
    expect(creation.openProject).toHaveBeenCalledWith("/home/ada/sheaves");
    expect(chooser.creationError).toBeNull();
    expect(chooser.busy).toBe(false);
  });

  it("leaves the dialog as it was when the download is declined", async () => {
    const createProject = vi.fn(async () => Promise.reject("pandoc-missing:No Pandoc."));
    const { chooser, creation } = chooserWith([template("short", "pandoc")], { createProject });
    creation.installPandoc = vi.fn(async () => false);
    await chooser.loadTemplates();
    chooser.chooseCategory("templates");

    expect(await chooser.submit()).toEqual({ created: false });
    expect(createProject).toHaveBeenCalledOnce();
    expect(creation.openProject).not.toHaveBeenCalled();
    expect(chooser.creationError).toBeNull();
    expect(chooser.selectedTemplate).toBe("short");
  });
});

describe("the template list", () => {
  it("removes a template on the second press only, and only for the same template", async () => {
    const { chooser, service } = chooserWith([template("a", "project"), template("b", "class")]);
    await chooser.loadTemplates();
    chooser.chooseCategory("templates");
    expect(chooser.selectedTemplate).toBe("a");
    await chooser.pressRemove();
    chooser.selectTemplate("b");
    await chooser.pressRemove();
    expect(service.remove).not.toHaveBeenCalled();
    await chooser.pressRemove();
    expect(service.remove).toHaveBeenCalledWith("b");
    chooser.chooseCategory("papers");
    expect(chooser.selectedTemplate).toBeNull();
  });

  it("enters the templates with the first one chosen when an import fails", async () => {
    const importClass = vi.fn(async () => Promise.reject("The folder holds no class file."));
    const { chooser, creation } = chooserWith([template("a", "class")], { importClass });
    creation.pickKitFolder = vi.fn(async () => "/home/ada/kit");
    await chooser.loadTemplates();
    await chooser.importKit();
    expect([chooser.category, chooser.selectedTemplate, chooser.templateError]).toEqual([
      "templates",
      "a",
      "The folder holds no class file.",
    ]);
  });

  it("names a project from an archive after the file, and shows a refusal", async () => {
    const createFromArchive = vi.fn(async () => Promise.reject("paper is empty."));
    const { chooser } = chooserWith([], { createFromArchive });
    expect(await chooser.importArchive()).toBe(false);
    expect(createFromArchive).toHaveBeenCalledWith(
      "/home/ada/Downloads/2401.00001.tar.gz",
      "/home/ada",
      "2401.00001",
    );
    expect(chooser.creationError).toBe("paper is empty.");
  });
});
