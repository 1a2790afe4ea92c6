// The interface's typed client of the host, generated from the bridge's table that the host is
// checked against: a command the host does not register, or a wrong argument record, is a type
// error here.
import {
  makeHostClient,
  type EngineMethodName,
  type EngineMethods,
} from "@tessaline/contracts";
import { invoke } from "./invoke";

export const host = makeHostClient(invoke);

/** Sends one engine method through the host's pass-through; only the interface's own methods. */
export function engineMethod<M extends EngineMethodName>(
  method: M,
  params: EngineMethods[M]["params"],
): Promise<EngineMethods[M]["result"]> {
  return host.engine_request({ method, params }) as Promise<EngineMethods[M]["result"]>;
}
