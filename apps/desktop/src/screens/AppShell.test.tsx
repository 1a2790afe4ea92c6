import { act, cleanup, fireEvent, render, renderHook, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, onTestFinished, vi } from "vitest";

const invoke = vi.fn();
vi.mock("../bridge/invoke", () => ({ invoke: (...a: unknown[]) => invoke(...a), inWindow: () => false }));

import { ApiUnavailable } from "../clients/apiErrors";
import { ChatStoreProvider } from "../state/ChatStoreProvider";
import { SessionProvider } from "../state/SessionProvider";
import type { WorkspaceRecord } from "../clients/vaultRecords";
import { AppShell } from "./AppShell";
import { testSession } from "../state/testSession.fixture";
import { useWorkspaceList } from "./useWorkspaceList";

const acme: WorkspaceRecord = { id: "w1", name: "Acme", description: "", createdAt: "c", updatedAt: "u" };

// The host as the shell sees it: a command name answered from a table, or refused.
let host: Record<string, (args: Record<string, unknown>) => unknown>;

beforeEach(() => {
  host = {
    workspace_list: () => [acme],
    document_list: (args) => (args.workspaceId === "w1" ? [{ id: "d1" }] : []),
    setting_read: () => null,
    conversation_list: () => [],
    engine_request: () => ({ systemClass: "laptop", recommendedMode: "balanced", totalMemoryBytes: 1, hasGpu: false }),
  };
  invoke.mockReset();
  invoke.mockImplementation(async (command: string, args: Record<string, unknown> = {}) => {
    const answer = host[command];
    if (!answer) throw { code: "vault_error", message: `no ${command} here` };
    return answer(args);
  });
});
afterEach(cleanup);

async function openShell(fixture = testSession()) {
  await fixture.session.restore();
  render(
    <SessionProvider session={fixture.session}>
      <ChatStoreProvider>
        <AppShell />
      </ChatStoreProvider>
    </SessionProvider>,
  );
  await screen.findByTestId("home");
  return fixture;
}

const banners = () => screen.queryAllByTestId("banner").map((b) => b.textContent);

describe("the shell", () => {
  it("shows the credit meter from the service, in the stop colour at a tenth or less", async () => {
    const fixture = testSession();
    fixture.api.usage.mockResolvedValue({
      usage: { creditRemainingMicros: 500_000, lifetimeCostMicros: 0 },
      limits: { freeCreditMicros: 5_000_000 },
    });
    await openShell(fixture);
    const meter = await screen.findByTestId("credit-meter");
    expect(meter.textContent).toContain("$0.50 of $5.00");
    expect(meter.getAttribute("data-low")).toBe("true");
  });

  it("hides the meter and says so when the credit cannot be read; the next good move clears both", async () => {
    const fixture = testSession();
    fixture.api.usage.mockRejectedValueOnce(new ApiUnavailable(null));
    await openShell(fixture);
    await waitFor(() => expect(banners()).toEqual(["Tessaline could not check your credit balance just now."]));
    expect(screen.queryByTestId("credit-meter")).toBeNull();

    fireEvent.click(screen.getByRole("button", { name: "Settings" }));
    await screen.findByTestId("credit-meter");
    expect(banners()).toEqual([]);
    expect(fixture.api.usage).toHaveBeenCalledTimes(2);
  });

  it("keeps the shell open with its banner when signing out fails", async () => {
    const fixture = testSession();
    fixture.auth.signOut.mockRejectedValue({ code: "vault_error", message: "the vault is busy" });
    await openShell(fixture);
    fireEvent.click(screen.getByRole("button", { name: "Sign out" }));
    await waitFor(() => expect(banners()).toContain("Tessaline could not sign you out. You are still signed in."));
    expect(fixture.session.current.state.kind).toBe("signedIn");
    expect(screen.getByTestId("account-email").textContent).toBe("ana@example.com");
  });

  it("keeps each failure in its own banner: a workspaces failure beside a credit failure", async () => {
    host.workspace_list = () => {
      throw { code: "vault_error", message: "the vault is busy" };
    };
    const fixture = testSession();
    fixture.api.usage.mockRejectedValue(new ApiUnavailable(null));
    await openShell(fixture);
    await waitFor(() =>
      expect(banners()).toEqual([
        "Tessaline could not read your workspaces from the vault.",
        "Tessaline could not check your credit balance just now.",
      ]),
    );
    expect(screen.getAllByRole("alert").length).toBeGreaterThanOrEqual(2);
  });

  it("shows the chat store's vault problem as a banner until it is dismissed", async () => {
    delete host.conversation_list;
    await openShell();
    await waitFor(() => expect(banners()).toEqual(["Tessaline could not read your saved chats from the vault.Dismiss"]));
    fireEvent.click(screen.getByRole("button", { name: "Dismiss" }));
    expect(banners()).toEqual([]);
  });

  it("moves to each destination and marks it as the current page", async () => {
    await openShell();
    const nav = screen.getByRole("navigation", { name: "Main" });
    for (const name of ["Chat", "Documents", "Workspaces", "Memory", "Settings", "Home"]) {
      fireEvent.click(within(nav).getByRole("button", { name }));
      expect(within(nav).getByRole("button", { name }).getAttribute("aria-current")).toBe("page");
    }
    expect(within(nav).getAllByRole("button").filter((b) => b.getAttribute("aria-current"))).toHaveLength(1);
  });

  it("shows the setup card in place of the documents screen when the engine is not installed", async () => {
    host.engine_request = () => {
      throw { code: "engine_not_installed", message: "not installed" };
    };
    await openShell();
    fireEvent.click(screen.getByRole("button", { name: "Documents" }));
    expect((await screen.findByTestId("engine-missing")).textContent).toContain("The reading part is not installed");
  });
});

describe("home", () => {
  it("counts one document in one workspace with singular words, and shows the speed setting", async () => {
    await openShell();
    const work = screen.getByTestId("figure-work");
    await waitFor(() => expect(work.textContent).toContain("document across 1 workspace"));
    expect(within(work).getByText("1")).toBeTruthy();
    await waitFor(() => expect(screen.getByTestId("figure-speed").textContent).toContain("Balanced"));
    expect(screen.getByRole("button", { name: /Add a document/ })).toBeTruthy();
  });

  it("shows the credit left, the same amount as the sidebar, and follows it after a question", async () => {
    const fixture = testSession();
    await openShell(fixture);
    const card = screen.getByTestId("figure-credit");
    await waitFor(() => expect(card.textContent).toContain("$4.20left of $5.00, included once with your account."));
    expect(screen.getByTestId("credit-meter").textContent).toContain("$4.20 of $5.00");

    fixture.api.usage.mockResolvedValue({
      usage: { creditRemainingMicros: 4_190_000, lifetimeCostMicros: 810_000 },
      limits: { freeCreditMicros: 5_000_000 },
    });
    const nav = screen.getByRole("navigation", { name: "Main" });
    fireEvent.click(within(nav).getByRole("button", { name: "Chat" }));
    fireEvent.click(within(nav).getByRole("button", { name: "Home" }));
    await waitFor(() => expect(screen.getByTestId("figure-credit").textContent).toContain("$4.19left of $5.00"));
  });

  it("shows no amount on the credit card when the balance cannot be read", async () => {
    const fixture = testSession();
    fixture.api.usage.mockRejectedValue(new ApiUnavailable(null));
    await openShell(fixture);
    await waitFor(() => expect(banners()).toContain("Tessaline could not check your credit balance just now."));
    const card = screen.getByTestId("figure-credit");
    expect(card.textContent).toMatch(/^Free AI credit—included once/);
  });

  it("offers the first workspace when there is none", async () => {
    host.workspace_list = () => [];
    await openShell();
    expect(await screen.findByRole("button", { name: "Create a workspace" })).toBeTruthy();
    expect(screen.queryByRole("button", { name: /Add a document/ })).toBeNull();
  });

  it("says in words when the vault or the engine cannot be read, never a blank", async () => {
    host.document_list = () => {
      throw { code: "vault_error", message: "the vault is busy" };
    };
    host.engine_request = () => {
      throw { code: "engine_unavailable", message: "no reply" };
    };
    await openShell();
    expect((await screen.findByTestId("count-problem")).textContent).toBe(
      "Tessaline could not count your documents and workspaces from the vault.",
    );
    expect(screen.getByTestId("figure-work").textContent).toContain("Could not count right now.");
    await waitFor(() => expect(screen.getByTestId("figure-speed").textContent).toContain("Could not check this computer."));
  });

  it("shows the running time saved with its basis, the first day as the person's locale writes it", async () => {
    const language = vi.spyOn(window.navigator, "language", "get").mockReturnValue("en-US");
    onTestFinished(() => language.mockRestore());
    host.setting_read = () => JSON.stringify({ minutes: 30, answers: 2, since: "2026-12-01T09:00:00+00:00" });
    await openShell();
    const time = screen.getByTestId("figure-time");
    await waitFor(() => expect(time.textContent).toContain("≈ 30 min"));
    expect(time.textContent).toContain("estimated across 2 answers since Dec 1.");
  });
});

describe("the workspace list", () => {
  it("follows the active workspace into a new read, and clears it once it is deleted", async () => {
    const { result } = renderHook(() => useWorkspaceList());
    await waitFor(() => expect(result.current.list).toEqual([acme]));
    act(() => result.current.activate(acme));

    const renamed = { ...acme, name: "Acme Ltd" };
    host.workspace_list = () => [renamed];
    await act(() => result.current.reload());
    expect(result.current.active).toEqual(renamed);

    host.workspace_list = () => [];
    await act(() => result.current.reload());
    expect(result.current.active).toBeNull();
    expect(result.current.problem).toBeNull();
  });

  it("keeps the old list when a read fails, and a good read clears the problem", async () => {
    const { result } = renderHook(() => useWorkspaceList());
    await waitFor(() => expect(result.current.list).toEqual([acme]));
    host.workspace_list = () => {
      throw { code: "vault_error", message: "the vault is busy" };
    };
    await act(() => result.current.reload());
    expect(result.current.list).toEqual([acme]);
    expect(result.current.problem).toBe("Tessaline could not read your workspaces from the vault.");
    host.workspace_list = () => [acme];
    await act(() => result.current.reload());
    expect(result.current.problem).toBeNull();
  });
});

describe("the place in use", () => {
  const beta: WorkspaceRecord = { id: "w2", name: "Beta", description: "", createdAt: "c", updatedAt: "u" };
  const acmeChat = { id: "c1", workspaceId: "w1", title: "Acme lease", startedAt: "2026-12-02T09:00:00Z" };
  const globalChat = { id: "c2", workspaceId: null, title: "Tax question", startedAt: "2026-12-01T09:00:00Z" };
  let settings: Map<string, string>;

  beforeEach(() => {
    settings = new Map();
    Object.assign(host, {
      workspace_list: () => [acme, beta],
      setting_read: (args: Record<string, unknown>) => settings.get(args.key as string) ?? null,
      setting_write: (args: Record<string, unknown>) => {
        settings.set(args.key as string, args.value as string);
        return null;
      },
      conversation_list: () => [acmeChat, globalChat],
      conversation_turns: (args: Record<string, unknown>) => [
        { id: `t-${String(args.conversationId)}`, conversationId: args.conversationId, role: "user", content: "Hello", model: null, occurredAt: "t" },
      ],
      protected_terms_in_effect: () => [],
      own_key_list: () => [],
    });
  });

  const sidebarPlace = () => screen.queryByTestId("workspace-switch")?.textContent ?? null;
  const picker = () => screen.getByTestId("scope-picker") as HTMLSelectElement;
  const nav = () => screen.getByRole("navigation", { name: "Main" });
  const go = (name: string) => fireEvent.click(within(nav()).getByRole("button", { name }));

  it("comes back to the workspace used last, and waits for it rather than opening Global memory", async () => {
    settings.set("ui.active_workspace", "w2");
    let release!: () => void;
    const held = new Promise<void>((resolve) => (release = resolve));
    host.setting_read = async (args) => (await held, settings.get(args.key as string) ?? null);
    await openShell();
    go("Chat");
    expect(screen.getByTestId("place-loading")).toBeTruthy();
    expect(screen.queryByTestId("scope-picker")).toBeNull();
    await act(async () => release());
    await waitFor(() => expect(picker().value).toBe("w2"));
    expect(sidebarPlace()).toContain("Beta");
  });

  it.each([
    ["a deleted workspace", "gone", []],
    ["a setting that cannot be read", null, ["Tessaline could not read which workspace you used last, so Global memory is in use."]],
  ])("uses Global memory after %s", async (_, remembered, expected) => {
    if (remembered === null) {
      host.setting_read = () => {
        throw { code: "vault_error", message: "the vault is busy" };
      };
    } else settings.set("ui.active_workspace", remembered);
    await openShell();
    go("Chat");
    await waitFor(() => expect(picker().value).toBe(""));
    expect(sidebarPlace()).toBeNull();
    await waitFor(() => expect(banners()).toEqual(expected));
  });

  it("keeps the sidebar and the chat's place as one, and remembers the choice", async () => {
    await openShell();
    go("Chat");
    await waitFor(() => expect(picker().disabled).toBe(false));
    fireEvent.change(picker(), { target: { value: "w1" } });
    expect(sidebarPlace()).toContain("Acme");
    expect(settings.get("ui.active_workspace")).toBe("w1");

    // Opening a Global chat makes Global memory the place in use, in the sidebar too.
    fireEvent.click(screen.getByRole("button", { name: "Show all chats" }));
    fireEvent.click(screen.getByRole("button", { name: /^Tax question/ }));
    await waitFor(() => expect(picker().disabled).toBe(true));
    expect(picker().value).toBe("");
    expect(sidebarPlace()).toBeNull();
    expect(settings.get("ui.active_workspace")).toBe("global");
    expect(screen.getByTestId("scope-note").textContent).toContain("This chat stays in Global memory");

    // Another place chosen elsewhere: the saved chat cannot move, so a new chat opens there.
    go("Workspaces");
    fireEvent.click(within(screen.getByTestId("shell-main")).getAllByRole("button", { name: "Use this" })[1]!);
    go("Chat");
    await waitFor(() => expect(picker().value).toBe("w2"));
    expect(picker().disabled).toBe(false);
    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("Chat");
    expect(sidebarPlace()).toContain("Beta");
  });

  it("says so when the choice cannot be remembered", async () => {
    host.setting_write = () => {
      throw { code: "vault_error", message: "the vault is busy" };
    };
    await openShell();
    go("Chat");
    await waitFor(() => expect(picker().disabled).toBe(false));
    fireEvent.change(picker(), { target: { value: "w2" } });
    await waitFor(() => expect(banners()).toContain("Your workspace choice could not be saved, so it will reset next time."));
    expect(sidebarPlace()).toContain("Beta");
  });
});
