import { describe, expect, it } from "vitest";

import { EngineFailure } from "./engineFailure";

const UNAVAILABLE = "The local processing engine did not respond. Restart Tessaline and try again.";

describe("EngineFailure", () => {
  it("is an Error named after its type", () => {
    const failure = new EngineFailure("engine_error", "That scan is closed.");
    expect(failure).toBeInstanceOf(Error);
    expect(failure.name).toBe("EngineFailure");
    expect(failure.message).toBe("That scan is closed.");
    expect(failure.isNotInstalled).toBe(false);
    expect(new EngineFailure("engine_not_installed", "x").isNotInstalled).toBe(true);
  });

  it("takes code and message from any object that has both, as text", () => {
    expect(EngineFailure.from({ code: "engine_error", message: "No such scan." })).toMatchObject({
      code: "engine_error",
      message: "No such scan.",
    });
    expect(EngineFailure.from({ code: 7, message: 8, extra: true })).toMatchObject({ code: "7", message: "8" });
    const again = EngineFailure.from(new EngineFailure("engine_not_installed", "Not here."));
    expect(again.isNotInstalled).toBe(true);
    expect(again.message).toBe("Not here.");
  });

  it.each([
    ["a plain argument error", "Command engine_requests not found"],
    ["an object without a message", { code: "engine_error" }],
    ["an object without a code", new Error("Load failed")],
    ["null", null],
    ["undefined", undefined],
  ])("reads %s as an engine that did not respond", (_name, cause) => {
    const failure = EngineFailure.from(cause);
    expect(failure.code).toBe("engine_unavailable");
    expect(failure.message).toBe(UNAVAILABLE);
  });
});
