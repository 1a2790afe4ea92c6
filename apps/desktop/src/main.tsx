import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { App } from "./App";
import { guardFileDrops } from "./clients/fileDrop";
import "./theme.css";

const root = document.getElementById("root");
if (!root) throw new Error("the page is missing its root element");
guardFileDrops();
createRoot(root).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
