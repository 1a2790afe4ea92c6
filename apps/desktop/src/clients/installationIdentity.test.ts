import { beforeEach, describe, expect, it, vi } from "vitest";

const invoke = vi.fn();
vi.mock("../bridge/invoke", () => ({ invoke: (...a: unknown[]) => invoke(...a) }));

import { installationIdentity, resetInstallationIdentityForTests } from "./installationIdentity";

beforeEach(() => {
  invoke.mockReset();
  resetInstallationIdentityForTests();
});

describe("installationIdentity", () => {
  it("asks the host once and shares the answer", async () => {
    const identity = { installationId: "id", platform: "linux", osVersion: "Debian", appVersion: "0.1.2" };
    invoke.mockResolvedValue(identity);
    const [a, b] = await Promise.all([installationIdentity(), installationIdentity()]);
    expect(a).toEqual(identity);
    expect(b).toBe(a);
    expect(invoke).toHaveBeenCalledTimes(1);
  });

  it("gives null on failure and keeps the null", async () => {
    invoke.mockRejectedValue({ code: "vault_error", message: "no application data directory on this computer" });
    expect(await installationIdentity()).toBeNull();
    expect(await installationIdentity()).toBeNull();
    expect(invoke).toHaveBeenCalledTimes(1);
  });
});
