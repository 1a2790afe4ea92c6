// Before every interface test. Waits end as soon as their state appears; this only raises the
// ceiling above testing-library's one second, which a loaded machine can miss.
import { configure } from "@testing-library/react";

configure({ asyncUtilTimeout: 10_000 });
