import "./kit/styles/index.css";
import { mount } from "svelte";
import { connectPage } from "./bridge/page";
import MainWindow from "./shell/MainWindow.svelte";

connectPage();
mount(MainWindow, { target: document.querySelector("#app")! });
