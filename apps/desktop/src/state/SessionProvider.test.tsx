import { act, cleanup, render, screen } from "@testing-library/react";
import { StrictMode } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { testSession } from "./testSession.fixture";
import { SessionProvider, useSession } from "./SessionProvider";

function StateLine() {
  const { state } = useSession();
  return <p data-testid="state">{state.kind}</p>;
}

afterEach(cleanup);

describe("SessionProvider", () => {
  it("restores once and reaches the signed-in state under StrictMode's extra unmount", async () => {
    const { session, auth } = testSession();
    render(
      <StrictMode>
        <SessionProvider session={session}>
          <StateLine />
        </SessionProvider>
      </StrictMode>,
    );
    expect(await screen.findByText("signedIn")).toBeTruthy();
    expect(auth.restore).toHaveBeenCalledTimes(1);
  });

  it("drops the restore's outcome when taken down for good, and runs it again when put back", async () => {
    const { session, auth } = testSession();
    let finish: (token: string) => void = () => {};
    auth.restore.mockReturnValueOnce(new Promise((resolve) => (finish = resolve)));
    const first = render(
      <SessionProvider session={session}>
        <StateLine />
      </SessionProvider>,
    );
    first.unmount();
    await act(async () => finish("tok-1"));
    expect(session.current.state.kind).toBe("restoring");

    render(
      <SessionProvider session={session}>
        <StateLine />
      </SessionProvider>,
    );
    expect(await screen.findByText("signedIn")).toBeTruthy();
    expect(auth.restore).toHaveBeenCalledTimes(2);
  });
});
