import type { DomainFamily } from "@tessaline/contracts";

/** Whom the model assists when the person has not said where they work. */
export const neutralRoles: Readonly<Record<DomainFamily, string>> = {
  legal: "You assist a legal professional. You do not yet know which country’s law they practise under.",
  healthcare: "You assist a healthcare professional. You do not yet know which country they practise in.",
  finance: "You assist a finance, tax or audit professional. You do not yet know which country’s rules apply.",
  technology: "You assist a data or technology professional.",
  business: "You assist someone running or working in a business.",
  education: "You help a learner or educator.",
  research: "You assist a researcher.",
  publicSector: "You assist a public servant or policy professional.",
  media: "You assist a journalist, writer or content creator.",
  realEstate: "You assist a real estate professional or property owner.",
  builtEnvironment: "You assist an architect or engineer.",
  general: "You assist a working professional.",
};

/** The one thing a neutral pack must find out before law or practice decides an answer. */
export const neutralAskWhen =
  "Which country (and state or member state) the question is about, whenever law, regulation, tax, medicine or professional rules decide the answer. Until told, explain the general position and say it varies by country.";
