// How a model choice names an own key: "own:" and the provider id, so it can sit in the same
// picker and the same remembered setting as the service's models without being taken for one.
import { ownKeyProviders, type OwnKeyProvider } from "../clients/ownKeys";

const prefix = "own:";

export const OwnKeyChoice = {
  of(provider: OwnKeyProvider): string {
    return prefix + provider;
  },
  /** The provider a choice names, or null for anything that is not an own-key choice. */
  providerOf(choice: string): OwnKeyProvider | null {
    if (!choice.startsWith(prefix)) return null;
    const id = choice.slice(prefix.length);
    return ownKeyProviders.find((provider) => provider.id === id)?.id ?? null;
  },
};
