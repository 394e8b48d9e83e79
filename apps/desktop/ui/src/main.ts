import "./kit/styles/index.css";
import { appVersion } from "./bridge/app";
import { connectPage } from "./bridge/page";

connectPage();
document.querySelector("#app")?.append(`Orvu ${await appVersion()}`);
