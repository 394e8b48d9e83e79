import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { expect } from "vitest";
import type { Orvu } from "./harness/orvu";
import { test } from "./harness/test";
import { waitFor } from "./harness/wait";
import {
  commitInPanel,
  DIALOG,
  git,
  MAIN,
  openPanel,
  PANEL,
  publish,
  pushFromElsewhere,
  screenshots,
  trackedProject,
} from "./sync-steps";

/** The words of the PDF that the preview shows. */
function previewText(project: string): string {
  const pdf = join(project, ".orvu/build/main.pdf");
  return execFileSync("pdftotext", [pdf, "-"], { encoding: "utf8" });
}

test("tracking starts with an identity, and a commit takes only the checked files", async ({
  start,
}) => {
  const orvu = await start({
    project: { "main.tex": MAIN, "kap 1 ü.tex": "Kapitel eins.\n", "notes.tex": "Notes.\n" },
  });
  await orvu.waitForText("1 page", "section[aria-label=Preview]");
  await openPanel(orvu);
  await orvu.waitForText("Track this project with Git", PANEL);
  await orvu.waitForText("Keep main.pdf in Git too", PANEL);
  await screenshots(orvu, "start");

  await orvu.click("Start tracking");
  await orvu.waitForText("records a name and email with each commit", PANEL);
  await orvu.fill("Name", "Ada Lovelace");
  await orvu.fill("Email", "ada@example.org");
  await orvu.click("Start tracking");
  await orvu.waitForText("Orvu now keeps versions of this project.", PANEL);
  const tracked = git(orvu.project, "ls-files", "-z").split("\0").filter(Boolean);
  expect(tracked).toEqual([".gitignore", "kap 1 ü.tex", "main.tex", "notes.tex"]);
  await orvu.waitForText("No changes.", PANEL);

  for (const name of ["main.tex", "kap 1 ü.tex", "notes.tex"]) {
    writeFileSync(join(orvu.project, name), `${orvu.read(name)}A new line.\n`);
  }
  await orvu.waitForText("Commit 3 files", PANEL);
  await orvu.click("Include notes.tex in the next commit");
  await orvu.waitForText("Commit 2 files", PANEL);
  await screenshots(orvu, "changes");
  await commitInPanel(orvu, "Revise two chapters", "2 files");
  const committed = git(orvu.project, "show", "--name-only", "-z", "--format=", "HEAD");
  expect(committed.split("\0").filter(Boolean)).toEqual(["kap 1 ü.tex", "main.tex"]);
  expect(git(orvu.project, "status", "--porcelain")).toBe(" M notes.tex");

  await orvu.click("Show the changes in notes.tex");
  await orvu.waitForText("1 line added", DIALOG);
  await orvu.waitForText("A new line.", DIALOG);
  await screenshots(orvu, "changes-dialog");
  await orvu.press("Escape");

  await orvu.click("Branches");
  await orvu.fill("New branch", "review");
  await orvu.click("Create");
  await orvu.waitForText("You're now on the new branch review.", PANEL);
  expect(git(orvu.project, "branch", "--show-current")).toBe("review");
  await screenshots(orvu, "branches");
  await orvu.click("Switch");
  await orvu.waitForText("Switched to main.", PANEL);
  expect(git(orvu.project, "branch", "--show-current")).toBe("main");

  // The palette speaks the provider's words, and offers the other branch too.
  await orvu.press("Ctrl+K");
  await orvu.type("commit changes");
  await orvu.waitForText("Commit changes", "[role=option][aria-selected=true]");
  await orvu.waitForText("1 changed", "[role=option][aria-selected=true]");
  await orvu.press("Escape");
  await orvu.press("Ctrl+K");
  await orvu.type("switch to branch review");
  await orvu.waitForText("Switch to branch review", "[role=listbox]");
  await orvu.press("Enter");
  await expect.poll(() => git(orvu.project, "branch", "--show-current")).toBe("review");
});

/** The label of the element that has the focus, and the value of a field. */
function focused(orvu: Orvu): Promise<{ name: string; value: string | null }> {
  return orvu.browser.execute(() => {
    const element = document.activeElement as HTMLInputElement | null;
    const name = element?.labels?.[0]?.innerText ?? element?.getAttribute("aria-label") ?? "";
    return { name: name.trim(), value: element?.value ?? null };
  });
}

test("the form that asks who commits takes the focus, and the typing stays in it", async ({
  start,
}) => {
  const orvu = await start({ project: { "main.tex": MAIN } });
  await openPanel(orvu);
  await orvu.waitForText("Track this project with Git", PANEL);
  await waitFor("the start button to have the focus", async () => {
    return (
      (await orvu.browser.execute(() => document.activeElement?.textContent?.trim())) ===
      "Start tracking"
    );
  });
  // Where the focus is in every frame, from the start until the name field has it.
  await orvu.browser.execute(() => {
    const trail: string[] = [];
    Object.assign(window, { focusTrail: trail });
    const note = () => {
      trail.push(document.activeElement?.tagName ?? "none");
      if (document.activeElement?.id !== "sync-name-start") requestAnimationFrame(note);
    };
    requestAnimationFrame(note);
  });
  await orvu.press("Enter");
  await orvu.waitForText("records a name and email with each commit", PANEL);
  await waitFor("the name field to have the focus", async () => {
    return (await focused(orvu)).name === "Name";
  });
  const trail = await orvu.browser.execute(
    () => (window as unknown as { focusTrail: string[] }).focusTrail,
  );
  expect(new Set(trail)).toEqual(new Set(["BUTTON", "INPUT"]));
  await screenshots(orvu, "identity");
  await orvu.type("Ada Lovelace");
  expect(await focused(orvu)).toEqual({ name: "Name", value: "Ada Lovelace" });
  await orvu.press("Tab");
  await orvu.type("ada@example.org");
  expect(await focused(orvu)).toEqual({ name: "Email", value: "ada@example.org" });
  await orvu.press("Enter");
  await orvu.waitForText("Orvu now keeps versions of this project.", PANEL);
  expect(git(orvu.project, "log", "--format=%an <%ae>")).toBe("Ada Lovelace <ada@example.org>");
});

test("without an identity, a commit starts in the form that asks who commits", async ({
  start,
  desktop,
}) => {
  const { project } = trackedProject(desktop);
  git(project, "config", "--unset", "user.name");
  git(project, "config", "--unset", "user.email");
  const orvu = await start({ project });
  writeFileSync(join(project, "notes.tex"), "Notes, revised.\n");
  await orvu.runFromPalette("Commit changes");
  await orvu.waitForText("records a name and email with each commit", PANEL);
  await waitFor("the name field to have the focus", async () => {
    return (await focused(orvu)).name === "Name";
  });
  await orvu.type("Grace Hopper");
  await orvu.press("Tab");
  await orvu.type("grace@example.org");
  await orvu.press("Enter");
  // Saved, the form gives its place and the focus to the message.
  await orvu.find(`${PANEL} textarea:focus`);
  await orvu.type("Revise the notes");
  await orvu.press("Ctrl+Enter");
  await orvu.waitForText("Committed 1 file.", PANEL);
  expect(git(project, "log", "-1", "--format=%an %s")).toBe("Grace Hopper Revise the notes");
});

test("a changed file with a long path is cut short in its row, inside the panel", async ({
  start,
  desktop,
}) => {
  const long = "chapters/the second field campaign on the northern shelf/observations";
  const name = "tidal-amplitudes-measured-at-every-station-of-the-campaign.tex";
  const { project } = trackedProject(desktop);
  const orvu = await start({ project });
  await openPanel(orvu);
  await orvu.waitForText("No changes.", PANEL);
  mkdirSync(join(project, long), { recursive: true });
  writeFileSync(join(project, long, name), "Amplitudes.\n");
  await orvu.waitForText("Commit 1 file", PANEL);
  // The whole path is the row's tooltip.
  await orvu.find(`${PANEL} button[title="Show the changes in ${long}/${name}"]`);
  for (const width of [1440, 720]) {
    await orvu.resize(width, 900);
    const fit = await orvu.browser.execute((panel) => {
      const aside = document.querySelector(panel)!;
      const body = aside.querySelector(":scope > div")!;
      const row = aside.querySelector(".rows li")!;
      const cut = [...row.querySelectorAll(".name, .folder")].map(
        (part) => part.scrollWidth > part.clientWidth,
      );
      return {
        name: row.querySelector(".name")!.textContent,
        inside: row.getBoundingClientRect().right <= aside.getBoundingClientRect().right,
        scrolls: body.scrollWidth > body.clientWidth,
        width: aside.getBoundingClientRect().width,
        cut,
        kindShown:
          row.querySelector(".kind")!.getBoundingClientRect().right <=
          aside.getBoundingClientRect().right,
      };
    }, PANEL);
    expect(fit, `at ${width} px`).toMatchObject({
      name,
      inside: true,
      scrolls: false,
      cut: [true, true],
      kindShown: true,
    });
    expect(fit.width, `at ${width} px`).toBeLessThanOrEqual(width === 1440 ? 320 : 720);
  }
  await screenshots(orvu, "long-path");
});

test("a rejected push offers the pull, which brings the other clone's text into the editor", async ({
  start,
  desktop,
}) => {
  const { project, server } = trackedProject(desktop);
  const orvu = await start({ project });
  await orvu.waitForText("The opening line.", ".cm-content");
  await openPanel(orvu);
  await publish(orvu, server);
  expect(git(server, "rev-parse", "main")).toBe(git(project, "rev-parse", "HEAD"));

  pushFromElsewhere(desktop, server, "The closing line.", "The closing line, from afar.");
  writeFileSync(join(project, "notes.tex"), "Notes, revised.\n");
  await orvu.waitForText("Commit 1 file", PANEL);
  await commitInPanel(orvu, "Revise the notes", "1 file");
  await orvu.waitForText("1 commit to push", PANEL);

  await orvu.click("Push 1");
  await orvu.waitForText("Pull now", PANEL);
  await orvu.waitForText("1 to pull", PANEL);
  await screenshots(orvu, "rejected");
  await orvu.click("Pull now");
  await orvu.waitForText("Got the latest changes from the server.", PANEL);
  await orvu.waitForText("The closing line, from afar.", ".cm-content");
  await waitFor("the preview to show the pulled text", () => previewText(project).includes("afar"));
  expect(git(project, "log", "-1", "--format=%P").split(" ")).toHaveLength(2);
  await orvu.click("Push 2");
  await orvu.waitForText("Your commits are on the server.", PANEL);
  expect(git(server, "rev-parse", "main")).toBe(git(project, "rev-parse", "HEAD"));

  await orvu.click("History");
  await orvu.waitForText("Revise the notes", PANEL);
  await screenshots(orvu, "history");
  await orvu.click("Revise the notes");
  await orvu.waitForText("1 line added, 1 line removed in this commit.", DIALOG);
  await screenshots(orvu, "version");
});

test("a conflict from a pull is resolved in the window and the merge finished", async ({
  start,
  desktop,
}) => {
  const { project, server } = trackedProject(desktop);
  const orvu = await start({ project });
  await openPanel(orvu);
  await publish(orvu, server);

  pushFromElsewhere(desktop, server, "The opening line.", "Their opening line.");
  writeFileSync(join(project, "main.tex"), MAIN.replace("The opening line.", "Our opening line."));
  await orvu.waitForText("Commit 1 file", PANEL);
  await commitInPanel(orvu, "Our opening", "1 file");
  await orvu.click("Pull");
  await orvu.waitForText("Merging", PANEL);
  await orvu.waitForText("1 conflict", PANEL);
  await screenshots(orvu, "merge");

  await orvu.click("Resolve");
  await orvu.waitForText("Resolve conflicts in main.tex", DIALOG);
  await orvu.waitForText("0 of 1 resolved", DIALOG);
  await orvu.waitForText("Their opening line.", DIALOG);
  await screenshots(orvu, "resolver");
  await orvu.click("Keep both, incoming first");
  await orvu.click("Save and mark resolved");
  await orvu.waitForText("Every conflict is resolved.", PANEL);
  await orvu.click("Finish merge");
  await orvu.waitForText("Merge finished.", PANEL);

  expect(git(project, "log", "-1", "--format=%P").split(" ")).toHaveLength(2);
  const merged = orvu.read("main.tex");
  expect(merged).toContain("Their opening line.\nOur opening line.\nThe closing line.\n");
  expect(merged).not.toContain("<<<<<<<");
});

test("aborting a merge with a conflict puts the files back", async ({ start, desktop }) => {
  const { project, server } = trackedProject(desktop);
  const orvu = await start({ project });
  await openPanel(orvu);
  await publish(orvu, server);
  pushFromElsewhere(desktop, server, "The closing line.", "Their closing line.");
  const ours = MAIN.replace("The closing line.", "Our closing line.");
  writeFileSync(join(project, "main.tex"), ours);
  await orvu.waitForText("Commit 1 file", PANEL);
  await commitInPanel(orvu, "Our closing", "1 file");
  await orvu.click("Pull");
  await orvu.waitForText("1 conflict", PANEL);
  expect(orvu.read("main.tex")).toContain("<<<<<<<");
  // Neither button can be pressed during the merge, so neither is emphasised, in either theme.
  await orvu.setTheme("dark");
  const buttons = await orvu.browser.execute(
    (panel) =>
      [...document.querySelectorAll<HTMLButtonElement>(`${panel} .buttons button`)].map(
        (button) => [
          button.textContent?.trim(),
          button.disabled,
          button.classList.contains("primary"),
        ],
      ),
    PANEL,
  );
  expect(buttons).toEqual([
    ["Pull 1", true, false],
    ["Push 1", true, false],
  ]);
  await screenshots(orvu, "merging");

  await orvu.click("Abort merge");
  await orvu.waitForText("The merge was stopped.", PANEL);
  expect(orvu.read("main.tex")).toBe(ours);
  expect(git(project, "status", "--porcelain")).toBe("");
});

test("a discard of a file that isn't UTF-8 says that it goes to the Trash, where it goes", async ({
  start,
  desktop,
}) => {
  const { project } = trackedProject(desktop);
  const latin1 = Buffer.from("Caf\xe9 au lait.\n", "latin1");
  writeFileSync(join(project, "latin.tex"), "Committed.\n");
  git(project, "add", "latin.tex");
  git(project, "commit", "-m", "Latin");
  const orvu = await start({ project });
  await openPanel(orvu);
  writeFileSync(join(project, "latin.tex"), latin1);
  await orvu.waitForText("Commit 1 file", PANEL);

  await orvu.click("Show the changes in latin.tex");
  await orvu.click("Discard...");
  await orvu.waitForText(
    "Throw away your changes to latin.tex? What it holds now goes to the Trash.",
    DIALOG,
  );
  expect(await orvu.text(DIALOG)).not.toContain("file history");
  await orvu.click("Discard changes");
  await waitFor("the committed text", () => orvu.read("latin.tex") === "Committed.\n");
  const trash = join(desktop.home.path, ".local/share/Trash/files");
  expect(readFileSync(join(trash, "latin.tex")).equals(latin1)).toBe(true);
});

test("discarding keeps an edit in the file history and sends new files to the Trash", async ({
  start,
  desktop,
}) => {
  const { project } = trackedProject(desktop);
  const orvu = await start({ project });
  await openPanel(orvu);
  writeFileSync(join(project, "notes.tex"), "Notes, edited.\n");
  writeFileSync(join(project, "scratch.tex"), "Scratch.\n");
  writeFileSync(join(project, "staged.tex"), "Staged.\n");
  git(project, "add", "staged.tex");
  await orvu.waitForText("Commit 3 files", PANEL);

  await orvu.click("Show the changes in notes.tex");
  const questions = {
    "notes.tex": "Throw away your changes to notes.tex? A copy stays in Orvu's file history.",
    "scratch.tex": "Move scratch.tex to the Trash?",
    "staged.tex": "Move staged.tex to the Trash?",
  };
  for (const [path, question] of Object.entries(questions)) {
    await orvu.click(path);
    await orvu.click("Discard...");
    await orvu.waitForText(question, DIALOG);
    await orvu.click(path === "notes.tex" ? "Discard changes" : "Move to Trash");
    await waitFor(
      `${path} to leave the list`,
      async () => !(await orvu.text(DIALOG)).includes(path),
    );
  }
  await orvu.waitForText("No changes.", PANEL);
  expect(orvu.read("notes.tex")).toBe("Notes.\n");
  const trash = join(desktop.home.path, ".local/share/Trash/files");
  expect(readFileSync(join(trash, "scratch.tex"), "utf8")).toBe("Scratch.\n");
  expect(readFileSync(join(trash, "staged.tex"), "utf8")).toBe("Staged.\n");
  const kept = await orvu.call<{ id: string }[]>("history_list", { project, path: "notes.tex" });
  const texts = await Promise.all(
    kept.map(({ id }) => orvu.call<string>("history_read", { project, id })),
  );
  expect(texts).toContain("Notes, edited.\n");
});
