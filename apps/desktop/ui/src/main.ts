import "./kit/styles/index.css";
import { mount } from "svelte";
import { connectPage } from "./bridge/page";
import { failureText } from "./bridge/failure";
import { researchWindowTarget } from "./bridge/research-window";
import { installFieldHistory } from "./kit/field-history";
import { notices } from "./kit/notices.svelte";
import MainWindow from "./shell/MainWindow.svelte";

installFieldHistory(window);
connectPage((failure) => notices.hint("Couldn't open the link.", failureText(failure)));
const target = document.querySelector("#app")!;
const research = researchWindowTarget();
if (research) {
  void import("./shell/research-window/ResearchWindow.svelte").then(({ default: ResearchWindow }) =>
    mount(ResearchWindow, { target, props: { target: research } }),
  );
} else {
  mount(MainWindow, { target });
}
