// `make run` points the stand-in's upstream at the local model server when it can be had: the
// stand-in then answers with the model's words, briefed as a managed answer is, and what reaches
// the model is the sanitised question exactly.
import { afterAll, beforeAll, expect, it } from "vitest";
import { currentLegalVersions } from "../../packages/contracts/src/legal/legalVersions";
import { startLocalModelServer, type LocalModelServer } from "./support/localModelServer";
import { freePort, registeredPerson, startCognito, startStandin, type Cognito } from "./support/standins";

let cognito: Cognito;
let model: LocalModelServer;
let standin: { url: string; stop: () => Promise<void> };
let token: string;

beforeAll(async () => {
  cognito = await startCognito();
  model = await startLocalModelServer();
  // As scripts/local-model-upstream.sh sets them for make run.
  process.env.TESSALINE_STANDIN_UPSTREAM = model.baseUrl;
  process.env.TESSALINE_STANDIN_UPSTREAM_MODEL = model.model;
  try {
    standin = await startStandin(cognito, await freePort());
  } finally {
    delete process.env.TESSALINE_STANDIN_UPSTREAM;
    delete process.env.TESSALINE_STANDIN_UPSTREAM_MODEL;
  }
  const email = "first-steps@example.com";
  const password = await registeredPerson(cognito, email);
  const auth = await cognito.target("InitiateAuth", {
    AuthFlow: "USER_PASSWORD_AUTH",
    ClientId: cognito.clientId,
    AuthParameters: { USERNAME: email, PASSWORD: password },
  });
  token = String((auth.AuthenticationResult as { IdToken: string }).IdToken);
  for (const [method, path, body] of [
    ["POST", "/auth/consent", { termsVersion: currentLegalVersions.terms, privacyVersion: currentLegalVersions.privacy, confirmedAdult: true, installationId: null }],
    ["PATCH", "/auth/me", { displayName: "Asha", occupationId: "lawyer", jurisdiction: "IN", jurisdictionRegion: "Maharashtra" }],
  ] as const) {
    const response = await fetch(`${standin.url}${path}`, {
      method,
      headers: { "content-type": "application/json", authorization: `Bearer ${token}` },
      body: JSON.stringify(body),
    });
    expect(response.status, `${path}: ${await response.text()}`).toBe(200);
  }
});

afterAll(async () => {
  await standin?.stop();
  await model?.stop();
  await cognito?.stop();
});

it("answers a managed question with the local model's words", async () => {
  const question = "Draft one friendly sentence thanking [PERSON_001] for the signed lease.";
  const response = await fetch(`${standin.url}/ai/complete`, {
    method: "POST",
    headers: { "content-type": "application/json", authorization: `Bearer ${token}` },
    body: JSON.stringify({ messages: [{ role: "user", content: question }], maxOutputTokens: 60 }),
  });
  const body = (await response.json()) as { text?: string; model?: string; expertise?: { writtenByModel?: boolean } };
  expect(response.status, JSON.stringify(body)).toBe(200);
  expect(body.expertise?.writtenByModel).toBe(true);
  expect(body.text?.trim()).not.toBe("");

  const sent = model.requests.filter((r) => r.path === "/v1/chat/completions");
  expect(sent).toHaveLength(1);
  const messages = (JSON.parse(sent[0]!.body) as { messages: { role: string; content: string }[] }).messages;
  expect(messages[0]!.role).toBe("system");
  expect(messages.at(-1)!.content).toContain(question);
});
