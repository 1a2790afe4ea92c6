import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

// The host's sign-in commands answer from here: a plain stub rather than a spy, whose own
// bookkeeping of a rejected promise is reported as unhandled when the value is not an Error.
const calls: unknown[][] = [];
let answer: (command: string) => Promise<unknown> = () => Promise.reject("unexpected");
const invoke = {
  mockReset: () => {
    calls.length = 0;
    answer = () => Promise.reject("unexpected");
  },
  mockImplementation: (f: (command: string) => Promise<unknown>) => (answer = f),
  mockRejectedValue: (v: unknown) => (answer = () => Promise.reject(v)),
  mock: { calls },
};
vi.mock("../bridge/invoke", () => ({
  invoke: (...a: unknown[]) => {
    calls.push(a);
    return answer(a[0] as string);
  },
}));

import { SessionProvider } from "../state/SessionProvider";
import { testSession } from "../state/testSession.fixture";
import { SignIn } from "./SignIn";

function show() {
  const fixture = testSession();
  fixture.auth.restore.mockResolvedValue(null);
  render(
    <SessionProvider session={fixture.session}>
      <SignIn />
    </SessionProvider>,
  );
  return fixture;
}

const field = (label: string) => screen.getByLabelText(label) as HTMLInputElement;
const button = (name: string) => screen.getByRole("button", { name }) as HTMLButtonElement;
const type = (label: string, value: string) => fireEvent.change(field(label), { target: { value } });

beforeEach(() => invoke.mockReset());
afterEach(cleanup);

describe("SignIn", () => {
  it("lands an unconfirmed sign-in on the code, with the host's notice, and confirms with the password typed", async () => {
    invoke.mockImplementation((command: string) => {
      if (command === "auth_sign_in")
        return Promise.reject({ code: "needs_confirmation", message: "Confirm your email first. We sent a new code." });
      if (command === "auth_confirm_sign_up") return Promise.resolve({ identityToken: "tok-9" });
      return Promise.reject("unexpected");
    });
    const fixture = show();
    // Each step opens on its first field.
    expect(document.activeElement).toBe(field("Your email"));
    type("Your email", "  ana@example.com ");
    type("Your password", "short");
    fireEvent.click(button("Sign in"));
    await screen.findByRole("heading", { name: "Check your email" });
    expect(document.activeElement).toBe(field("Your code"));
    expect(screen.getByRole("status").textContent).toBe("Confirm your email first. We sent a new code.");
    expect(screen.getByText("ana@example.com").tagName).toBe("STRONG");

    // Letters are dropped and a seventh digit refused.
    type("Your code", "12a34b5");
    expect(field("Your code").value).toBe("12345");
    expect(button("Confirm and sign in").disabled).toBe(true);
    type("Your code", "1234567");
    expect(field("Your code").value).toBe("123456");
    fireEvent.click(button("Confirm and sign in"));
    await waitFor(() => expect(fixture.api.currentAccount).toHaveBeenCalledWith("tok-9"));
    expect(calls).toContainEqual(["auth_confirm_sign_up", { email: "ana@example.com", code: "123456", password: "short" }]);
  });

  it("asks for ten characters when choosing a password, and keeps what was typed after a failure", async () => {
    invoke.mockRejectedValue({ code: "sign_in_failed", message: "An account with this email already exists." });
    show();
    fireEvent.click(button("New to Tessaline? Create an account"));
    expect(screen.getByText("At least 10 characters.")).toBeTruthy();
    type("Your email", "ana@example.com");
    type("Choose a password", "123456789");
    expect(button("Create account").disabled).toBe(true);
    type("Choose a password", "1234567890");
    fireEvent.click(button("Create account"));
    expect((await screen.findByRole("alert")).textContent).toBe("An account with this email already exists.");
    expect(screen.getByRole("heading", { name: "Create your account" })).toBeTruthy();
    expect(field("Your email").value).toBe("ana@example.com");
    expect(field("Choose a password").value).toBe("1234567890");
  });

  it("resets a forgotten password: a new code is a reset code, and the new password signs in", async () => {
    invoke.mockImplementation((command: string) => {
      if (command === "auth_forgot_password") return Promise.resolve(null);
      if (command === "auth_reset_password") return Promise.resolve({ identityToken: "tok-5" });
      return Promise.reject("unexpected");
    });
    const fixture = show();
    type("Your email", "ana@example.com");
    type("Your password", "typed before");
    fireEvent.click(button("Forgot your password?"));
    fireEvent.click(button("Send my code"));
    await screen.findByRole("heading", { name: "Choose a new password" });
    // Moving to the reset stage clears the password.
    expect(field("New password").value).toBe("");
    fireEvent.click(button("Send a new code"));
    expect((await screen.findByRole("status")).textContent).toBe("We sent a new code to ana@example.com.");
    expect(calls.filter(([c]) => c === "auth_forgot_password")).toHaveLength(2);
    expect(calls.some(([c]) => c === "auth_resend_code")).toBe(false);
    type("Your code", "654321");
    type("New password", "new secret words");
    fireEvent.click(button("Set password and sign in"));
    await waitFor(() => expect(fixture.api.currentAccount).toHaveBeenCalledWith("tok-5"));
  });

  it("allows signing in with an existing password of any length", () => {
    show();
    type("Your email", "ana@example.com");
    expect(button("Sign in").disabled).toBe(true);
    type("Your password", "x");
    expect(button("Sign in").disabled).toBe(false);
  });
});
