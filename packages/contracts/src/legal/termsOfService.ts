// The Terms of Service as the consent screen shows it. Changing this text means changing its
// version in legalVersions.ts, which asks everyone to accept again.
import { currentLegalVersions, supportEmail } from "./legalVersions";

export const termsOfServiceText = `# Tessaline Terms of Service

Version ${currentLegalVersions.terms}. **Draft for the makers' legal review:** this text describes what the program does and has not yet been reviewed by counsel.

## 1. Who may use Tessaline

You may use Tessaline if you are 18 or older and able to enter a binding agreement. If you use it for an organisation, you confirm that you may accept these terms for it.

## 2. Your account

You need an account, made with your email address and a password. Keep the password to yourself; you are responsible for what is done with your account. Tell us at ${supportEmail} if you think someone else is using it. You can close your account at any time in Settings.

## 3. What Tessaline does

Tessaline is a desktop assistant that answers your questions with a large language model. It reads your documents and questions on this computer, replaces sensitive values with labels before anything leaves, and puts the real values back on this computer when the answer arrives. Your documents, conversations, hidden words and own API keys are kept on this computer in an encrypted vault. How we handle personal data is set out in the Privacy Notice.

## 4. Licence

We give you a personal, non-exclusive, non-transferable licence to install and use Tessaline for your own work and your organisation's while these terms last. You may not copy, resell or reverse-engineer it beyond what the law allows whatever these terms say.

## 5. Your content

Your documents, questions and answers are yours. You give us only the right to process the labelled text that reaches us, for the one purpose of answering you. You confirm that you may use the documents you add, including any duty of confidence you owe your clients; Tessaline's labelling helps you keep that duty but does not take it over from you.

## 6. AI answers

Answers are written by a language model. They can be wrong, out of date or incomplete, even with sources and a citation check. They are not legal, medical, financial or other professional advice, and you remain responsible for checking an answer before you rely on it or give it to anyone. Commands an answer suggests run on this computer only after you have seen them and chosen to run them.

## 7. Included AI credit

Every account starts with an amount of free AI credit, shown in the app. Answers through Tessaline's models are paid from it; reading documents on this computer costs nothing. The credit has no cash value, cannot be transferred and ends when the account is closed. When it runs out, answers through Tessaline's models stop until a paid plan or your own key is used.

## 8. Your own API keys

Where your plan allows it, you can answer with your own key for OpenAI, Anthropic, Google Gemini or OpenRouter. The key is checked with the provider, then kept encrypted on this computer; it is never sent to us and never shown again. Answers through it go from this computer to that provider under your agreement with them, and the provider bills you. We receive only counts of those answers (model, tokens, time), never their text.

## 9. Paid plans

Paid plans, their prices and what they include are shown before you buy. Fees are charged in advance for each period, and a plan renews until you cancel it. Taxes are added where the law requires.

## 10. Acceptable use

Do not use Tessaline to break the law, to infringe others' rights, to harm people, to get around its limits or protections, to overload or attack the service, or to make content that the model providers forbid. We may suspend an account that does, and will tell you why unless the law prevents it.

## 11. Third-party services

Tessaline relies on services of others: Amazon Web Services for signing in, model providers for answers and, for your own keys, the provider you choose. Their availability is outside our control, and your use of your own provider is governed by your agreement with them.

## 12. Availability and changes

We work to keep the service available but do not promise that it always will be. We may change or end features; where a change takes away something you paid for, we will tell you first and refund what is left unused. Tessaline checks for updates and installs only updates signed by us.

## 13. Disclaimer of warranties

Apart from what these terms promise and what the law does not let us exclude, Tessaline is provided as it is and as available, without warranties of fitness for a purpose, accuracy of answers or uninterrupted operation.

## 14. Limitation of liability

As far as the law allows, we are not liable for indirect or consequential loss, lost profits or lost data, and our total liability for any claim is limited to the fees you paid us in the twelve months before it, or 100 US dollars if that is more. Nothing here limits liability that the law does not allow to be limited.

## 15. Indemnity

You will compensate us for claims by others that arise from content you add that you had no right to use, or from your breach of these terms.

## 16. Ending this agreement

You may end this agreement at any time by closing your account in Settings, which also withdraws your consent to the Privacy Notice. We may end it if you seriously breach these terms, or with 30 days' notice for any other reason. When it ends, your account, sign-in and remaining credit are deleted; what is on this computer stays yours.

## 17. Changes to these terms

When these terms change, their version changes and Tessaline asks you to accept them again before you go on. If you do not accept, you may close your account.

## 18. Law and disputes

These terms are governed by the laws of India, and the courts at the makers' registered office have jurisdiction, without taking away the protection of the consumer law of the country where you live.

## 19. General

These terms and the Privacy Notice are the whole agreement between us about Tessaline. If a part is found unenforceable, the rest stands. Not enforcing a term is not giving it up. You may not transfer this agreement without our consent.

## 20. Contact

Write to ${supportEmail} with any question about these terms.
`;
