// The Privacy Notice as the consent screen shows it. Changing this text means changing its
// version in legalVersions.ts, which asks everyone to accept again.
import { currentLegalVersions, supportEmail } from "./legalVersions";

export const privacyNoticeText = `# Tessaline Privacy Notice

Version ${currentLegalVersions.privacy}. **Draft for the makers' legal review:** this text describes what the program does and has not yet been reviewed by counsel.

## 1. The short version

Tessaline reads your documents and questions on this computer. Before anything leaves it, a part of Tessaline that runs only on this computer replaces names, numbers, credentials and the words you choose to hide with labels such as [PERSON_001]. Only that labelled text reaches us or a model provider, and the list that turns a label back into the real value stays here. We keep your account, your profile answers, your consent and counts of your use; we do not keep your documents.

This notice stands apart from the Terms of Service. It is written to section 5 of India's Digital Personal Data Protection Act, 2023 and rule 3 of the Digital Personal Data Protection Rules, 2025.

## 2. Personal data we collect, and why

Each item, and the one purpose we use it for:

- **Email address and password.** To create your account and sign you in. The password goes to our sign-in provider (Amazon Cognito) and is never stored by us or on this computer; what this computer keeps is a sign-in token, inside its encrypted vault.
- **Name you give us.** To greet you in the app.
- **Occupation, country and region.** To write answers for your profession under the right law, and to search only that country's official sources. You can leave them empty.
- **Consent record.** The versions of this notice and of the terms you accepted, when, the app's version and this installation's identifier. To prove that you consented and to which text.
- **Installation identifier, platform, operating system version and app version.** To count installations, to know which versions are in use and to see who is online. Sent when you open the app and every ten minutes while you are signed in.
- **Labelled questions and answers.** When you ask with your free AI credit, the question, the recent turns of that conversation and the matching passages of your documents are sent to us in labelled form, after the replacement described above, so that a model can answer. We pass them to a model provider and send the answer back; we do not keep the text once the answer is delivered.
- **Search words.** When an answer needs our knowledge base or a web search, the key words of the labelled question. To find sources.
- **Usage counts.** For each answer, the model, the number of words (tokens) in and out, its cost to your credit and how long it took; for answers through your own key, the same counts without cost. To keep your credit balance and your usage page right. Never the text.

## 3. What we do not collect

Your documents, your conversations, your hidden words, the real values behind the labels, what Tessaline remembers for you and your own API keys stay on this computer, in an encrypted vault whose key is kept by your operating system's key store. We never receive them. We do not sell personal data, show advertising or use your questions to train models.

## 4. Consent

We process your personal data on your consent, which you give by ticking the boxes and choosing "I agree" before you first use Tessaline. Nothing is pre-ticked. You can withdraw your consent at any time in **Settings**, under **Your consent**, with "Withdraw consent and delete account". Withdrawing is as easy as giving: it closes your account and deletes your sign-in, your profile and your remaining AI credit. Withdrawal does not affect processing that took place before it. Documents and conversations on this computer are not touched; you can delete them by removing the app and its data folder.

## 5. Who processes your data for us

- **Amazon Web Services (Amazon Cognito)** holds your email address and password for signing in.
- **Model providers** that we use for answers paid from your free credit receive the labelled question and return the answer. They receive no account details with it: not your name, your email address or your profile.
- **Your own model provider.** When you answer with your own key (OpenAI, Anthropic, Google Gemini or OpenRouter), this computer sends the labelled question straight to that provider under your own agreement with them. We are not a party to that and do not see the text.

## 6. Transfers outside India

Our sign-in provider and the model providers may process data outside India, including in the United States and the European Union. We transfer personal data only to countries that the Government of India has not restricted, and only the items listed above.

## 7. How long we keep it

Your account, profile and consent record are kept while your account is open, and deleted when you close it, except the consent record, which we keep for as long as the law requires us to prove consent. Labelled questions and answers are not kept once delivered. Usage counts are kept for your account's lifetime and for the period our accounts must be kept by law. Installation counts carry no account once the account is closed.

## 8. How we protect it

Everything reaches us over encrypted connections. On this computer, your vault is an encrypted database whose key is held by your operating system's key store, and the most personal values are encrypted again one by one. Access to our systems is limited to the people who run them. If a breach affects your personal data, we will tell you and the Data Protection Board of India as the law requires.

## 9. Your rights

You may ask us for a summary of your personal data and how we use it, correct or complete it (most of it you can change yourself in Settings), have it erased (closing your account does this), and nominate a person to act for you if you die or become unable to. Write to ${supportEmail}; we answer within the time the law sets.

## 10. Contact and complaints

Questions, requests and complaints go to ${supportEmail}. If we do not resolve your complaint, you may complain to the Data Protection Board of India.

## 11. Children

Tessaline is for adults. You must be 18 or older to use it, and we do not knowingly process the personal data of children.

## 12. Changes to this notice

When this notice changes, its version changes, and Tessaline asks you to read and accept it again before you go on. Until you do, nothing new is processed on the new terms.
`;
