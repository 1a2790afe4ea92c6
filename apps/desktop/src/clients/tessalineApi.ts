// The one client of the makers' service. Every call goes through `send`, so a 401 always
// arrives as an ApiRejected that the session can renew on.
import { readProgressEvent, type ProgressEvent } from "@tessaline/expertise";
import { ApiRejected, ApiUnavailable, rejectionOf } from "./apiErrors";
import type {
  AccountResponse,
  CompletionRequest,
  CompletionResult,
  ConsentAcceptance,
  ExternalUsage,
  InstallationIdentity,
  KnowledgePassage,
  KnowledgeRequest,
  ModelCatalogue,
  ProfileFields,
  SearchRequest,
  SearchResult,
  UsageReport,
} from "./apiTypes";
import { ServerEvents } from "./serverEvents";

/** The service's address built into the interface; the local stand-in when none is. */
export const builtInBaseUrl: string =
  (import.meta.env.VITE_TESSALINE_SERVICE_URL as string | undefined) || "http://127.0.0.1:8080";

type Method = "GET" | "POST" | "PATCH" | "DELETE";

function parseJson(text: string): unknown {
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return null;
  }
}

function isAbort(signal: AbortSignal | undefined): boolean {
  return signal?.aborted === true;
}

export class TessalineApi {
  readonly baseUrl: string;

  constructor(baseUrl: string = builtInBaseUrl) {
    this.baseUrl = baseUrl.replace(/\/+$/, "");
  }

  private async send<T>(
    method: Method,
    path: string,
    token: string | null,
    body?: unknown,
    extraHeaders: Record<string, string> = {},
  ): Promise<T> {
    const headers: Record<string, string> = { accept: "application/json", ...extraHeaders };
    if (token !== null) headers.authorization = `Bearer ${token}`;
    const init: RequestInit = { method, headers };
    if (body !== undefined) {
      headers["content-type"] = "application/json";
      init.body = JSON.stringify(body);
    }
    let response: Response;
    try {
      response = await fetch(this.baseUrl + path, init);
    } catch (cause) {
      throw new ApiUnavailable(cause);
    }
    let payload: unknown = null;
    if (response.status !== 204) {
      try {
        payload = parseJson(await response.text());
      } catch (cause) {
        throw new ApiUnavailable(cause);
      }
    }
    if (response.status < 200 || response.status > 299) throw rejectionOf(response.status, payload);
    return payload as T;
  }

  currentAccount(token: string): Promise<AccountResponse> {
    return this.send("GET", "/auth/me", token);
  }

  updateProfile(token: string, fields: ProfileFields): Promise<AccountResponse> {
    return this.send("PATCH", "/auth/me", token, fields);
  }

  acceptConsent(token: string, consent: ConsentAcceptance, appVersion: string | null): Promise<AccountResponse> {
    const headers: Record<string, string> = appVersion === null ? {} : { "x-tessaline-version": appVersion };
    return this.send("POST", "/auth/consent", token, consent, headers);
  }

  async closeAccount(token: string): Promise<void> {
    await this.send("DELETE", "/auth/me", token);
  }

  async reportInstallation(token: string | null, identity: InstallationIdentity): Promise<void> {
    await this.send("POST", "/installations", token, identity);
  }

  models(token: string): Promise<ModelCatalogue> {
    return this.send("GET", "/ai/models", token);
  }

  usage(token: string): Promise<UsageReport> {
    return this.send("GET", "/ai/usage", token);
  }

  complete(token: string, request: CompletionRequest): Promise<CompletionResult> {
    return this.send("POST", "/ai/complete", token, request);
  }

  async knowledge(token: string, request: KnowledgeRequest): Promise<KnowledgePassage[]> {
    const reply = await this.send<{ passages: KnowledgePassage[] }>("POST", "/ai/expertise/knowledge", token, request);
    return reply.passages;
  }

  async search(token: string, request: SearchRequest): Promise<SearchResult[]> {
    const reply = await this.send<{ results: SearchResult[] }>("POST", "/ai/expertise/search", token, request);
    return reply.results;
  }

  async recordExternalUsage(token: string, usage: ExternalUsage): Promise<void> {
    await this.send("POST", "/ai/usage/external", token, usage);
  }

  /** The answer as a stream of steps; the result arrives with "done" at the end. */
  async completeStream(
    token: string,
    request: CompletionRequest,
    onProgress: (event: ProgressEvent) => void,
    signal?: AbortSignal,
  ): Promise<CompletionResult> {
    let response: Response;
    try {
      response = await fetch(`${this.baseUrl}/ai/complete/stream`, {
        method: "POST",
        headers: {
          accept: "text/event-stream",
          "content-type": "application/json",
          authorization: `Bearer ${token}`,
        },
        body: JSON.stringify(request),
        ...(signal ? { signal } : {}),
      });
    } catch (cause) {
      if (isAbort(signal)) throw cause;
      throw new ApiUnavailable(cause);
    }
    if (response.status < 200 || response.status > 299 || !response.body) {
      let payload: unknown = null;
      try {
        payload = parseJson(await response.text());
      } catch {
        payload = null;
      }
      throw rejectionOf(response.status, payload);
    }
    let result: CompletionResult | undefined;
    try {
      for await (const event of ServerEvents.read(response.body)) {
        if (event.event !== "progress" && event.event !== "done" && event.event !== "error") continue;
        const value = JSON.parse(event.data) as unknown;
        if (event.event === "progress") {
          // A step of a shape this version does not know is skipped, never fatal to the answer.
          const step = readProgressEvent(value);
          try {
            if (step !== null) onProgress(step);
          } catch {
            // A listener is bookkeeping: its failure never costs the answer.
          }
        } else if (event.event === "done") {
          result = value as CompletionResult;
        } else {
          const status =
            value !== null && typeof value === "object" && typeof (value as { status?: unknown }).status === "number"
              ? (value as { status: number }).status
              : 500;
          throw rejectionOf(status, value);
        }
      }
    } catch (failure) {
      if (failure instanceof ApiRejected) throw failure;
      if (isAbort(signal)) throw failure;
      throw new ApiUnavailable(failure);
    }
    if (result === undefined) throw new ApiUnavailable(new Error("The answer stream ended early."));
    return result;
  }
}
