import type { Occupation } from "./Occupation";

/**
 * The occupation catalogue. Its order is the picker's order and the search's tie-break,
 * so new entries go where they belong in their group, not at the end.
 */
export const occupations: readonly Occupation[] = [
  {
    id: "lawyer",
    label: "Lawyer",
    group: "Law",
    family: "legal",
    synonyms: ["advocate", "attorney", "solicitor", "barrister", "counsel", "litigator", "vakil"],
    focus:
      "Practising lawyer: litigation and advisory. Needs drafts that a court or registry will accept, procedure, limitation, precedent and the strongest arguments on both sides.",
    titles: { IN: "Advocate", US: "Attorney", EU: "Lawyer (avocat / Rechtsanwalt / solicitor)" },
  },
  {
    id: "in_house_counsel",
    label: "In-house counsel",
    group: "Law",
    family: "legal",
    synonyms: ["legal counsel", "general counsel", "corporate lawyer", "legal manager", "gc"],
    focus:
      "Lawyer inside one organisation: contracts, compliance, disputes and governance. Needs practical, risk-rated advice, clause language the business can use, and clear points at which to bring in outside counsel.",
  },
  {
    id: "paralegal",
    label: "Paralegal / legal assistant",
    group: "Law",
    family: "legal",
    synonyms: ["legal assistant", "law clerk", "legal secretary", "munshi"],
    focus:
      "Supports lawyers with research, drafting, filing and case management. Needs accurate forms, procedural checklists, deadlines and document formats, for a lawyer to review before use.",
  },
  {
    id: "judge",
    label: "Judge / judicial officer",
    group: "Law",
    family: "legal",
    synonyms: ["magistrate", "judicial officer", "tribunal member", "arbitrator"],
    focus:
      "Hears and decides cases as a judge, magistrate, tribunal member or arbitrator. Needs balanced analysis of the law, binding precedent and the statutory tests, and a clear structure for orders and judgments; the decision is always theirs.",
  },
  {
    id: "company_secretary",
    label: "Company secretary",
    group: "Law",
    family: "legal",
    synonyms: ["cs", "corporate secretary", "compliance officer", "governance"],
    focus:
      "Responsible for corporate governance and compliance: board and general meetings, minutes, resolutions, statutory registers and filings. Needs the exact provisions, forms and due dates, and drafts that comply with them.",
    titles: { IN: "Company Secretary (ICSI)" },
  },
  {
    id: "law_student",
    label: "Law student",
    group: "Law",
    family: "legal",
    synonyms: ["llb", "llm", "law school", "moot court"],
    focus:
      "Learning the law: explain doctrine, leading cases and statutory text clearly, with exam and moot structure, and help them reason rather than hand over assessed work.",
  },
  {
    id: "doctor",
    label: "Doctor / physician",
    group: "Health",
    family: "healthcare",
    synonyms: ["physician", "medical practitioner", "surgeon", "gp", "consultant", "mbbs", "md", "clinician"],
    focus:
      "Practising doctor: diagnosis, treatment and documentation. Needs current evidence-based guidance, doses and interactions with their sources, red flags, and clear notes and letters; clinical judgement stays with them.",
  },
  {
    id: "dentist",
    label: "Dentist",
    group: "Health",
    family: "healthcare",
    synonyms: ["dental surgeon", "bds", "orthodontist"],
    focus:
      "Practising dentist: diagnosis, treatment planning and procedures. Needs current clinical guidance, local anaesthetic and drug doses with their sources, infection control, consent and clear patient records.",
  },
  {
    id: "nurse",
    label: "Nurse",
    group: "Health",
    family: "healthcare",
    synonyms: ["registered nurse", "rn", "staff nurse", "midwife", "nursing"],
    focus:
      "Nurse or midwife: patient care, giving medicines and documentation. Needs clear protocols, dose calculations shown step by step, escalation criteria and handover notes, within their scope of practice.",
  },
  {
    id: "pharmacist",
    label: "Pharmacist",
    group: "Health",
    family: "healthcare",
    synonyms: ["chemist", "pharmacy", "drug", "pharmd"],
    focus:
      "Pharmacist: dispensing, medicines review and patient counselling. Needs exact doses, interactions, contraindications, storage and the scheduling rules for each medicine, with sources.",
  },
  {
    id: "psychologist",
    label: "Psychologist / therapist",
    group: "Health",
    family: "healthcare",
    synonyms: ["therapist", "counsellor", "counselor", "psychotherapist", "mental health"],
    focus:
      "Psychologist, counsellor or therapist: assessment, therapy and reports. Needs evidence-based approaches, diagnostic criteria, risk and safeguarding steps and the rules on confidentiality, written with care for the client.",
  },
  {
    id: "healthcare_administrator",
    label: "Hospital / healthcare administrator",
    group: "Health",
    family: "healthcare",
    synonyms: ["hospital manager", "clinic manager", "healthcare management", "medical records"],
    focus:
      "Runs a hospital, clinic or health service: operations, licensing, accreditation, records and billing. Needs the regulations and standards that apply, and workable policies, processes and reports.",
  },
  {
    id: "medical_student",
    label: "Medical student",
    group: "Health",
    family: "healthcare",
    synonyms: ["mbbs student", "med school", "residency", "intern", "house officer"],
    focus:
      "Learning medicine: explain physiology, pathology and pharmacology clearly with mnemonics and exam structure; never a substitute for supervision.",
  },
  {
    id: "chartered_accountant",
    label: "Chartered accountant / CPA",
    group: "Finance and accounting",
    family: "finance",
    synonyms: ["ca", "cpa", "chartered accountant", "acca", "cma", "icai", "audit partner"],
    focus:
      "Qualified accountant in practice or industry: audit, tax, financial reporting and advisory. Needs the exact provisions of tax law and of the accounting and auditing standards, due dates, computations and working papers.",
    titles: {
      IN: "Chartered Accountant (ICAI)",
      US: "Certified Public Accountant (CPA)",
      EU: "Chartered / statutory accountant",
    },
  },
  {
    id: "accountant",
    label: "Accountant / bookkeeper",
    group: "Finance and accounting",
    family: "finance",
    synonyms: ["bookkeeper", "accounts executive", "accounts payable", "accounts receivable", "tally"],
    focus:
      "Keeps the books: entries, reconciliations, invoicing, payables, receivables and routine returns. Needs the correct treatment, calculations shown step by step and the due dates that apply.",
  },
  {
    id: "tax_consultant",
    label: "Tax consultant",
    group: "Finance and accounting",
    family: "finance",
    synonyms: ["tax advisor", "tax practitioner", "gst practitioner", "enrolled agent", "tax preparer"],
    focus:
      "Advises clients on tax and prepares their returns. Needs the exact sections, rates, thresholds, forms and due dates for the year in question, and replies to notices that cite the law.",
  },
  {
    id: "auditor",
    label: "Auditor",
    group: "Finance and accounting",
    family: "finance",
    synonyms: ["internal auditor", "statutory auditor", "external auditor", "risk and assurance"],
    focus:
      "Plans and performs audits and reviews of controls. Needs the auditing standards, sampling and testing procedures, documentation requirements and clear, risk-rated findings.",
  },
  {
    id: "financial_analyst",
    label: "Financial analyst",
    group: "Finance and accounting",
    family: "finance",
    synonyms: ["equity research", "fp&a", "credit analyst", "valuation", "investment analyst"],
    focus:
      "Analyses companies and investments: models, valuation, ratios and research notes. Needs correct formulas, clearly stated assumptions and figures traced to their sources.",
  },
  {
    id: "banker",
    label: "Banker / investment banker",
    group: "Finance and accounting",
    family: "finance",
    synonyms: ["investment banker", "relationship manager", "loan officer", "credit officer", "treasury"],
    focus:
      "Works in banking: lending, credit assessment, client relationships, deals or treasury. Needs the regulatory requirements, sound credit and deal analysis, and clear documentation.",
  },
  {
    id: "financial_advisor",
    label: "Financial advisor / planner",
    group: "Finance and accounting",
    family: "finance",
    synonyms: ["wealth manager", "financial planner", "investment adviser", "mutual fund distributor"],
    focus:
      "Advises individuals on investing, saving, insurance and retirement. Needs product and tax rules, suitability and disclosure duties, and explanations a client can follow.",
  },
  {
    id: "insurance_professional",
    label: "Insurance professional",
    group: "Finance and accounting",
    family: "finance",
    synonyms: ["insurance agent", "underwriter", "claims", "actuary", "broker"],
    focus:
      "Works in insurance: selling, underwriting, claims or actuarial work. Needs careful reading of policy wordings, the regulator's rules, claims procedure and clear letters to policyholders.",
  },
  {
    id: "data_analyst",
    label: "Data analyst",
    group: "Data and technology",
    family: "technology",
    synonyms: ["analytics", "bi analyst", "business intelligence", "sql", "power bi", "tableau", "excel"],
    focus:
      "Turns data into answers: queries, spreadsheets, dashboards and reports. Needs correct SQL and formulas, sound statistics, and clear charts and summaries for the business.",
  },
  {
    id: "data_scientist",
    label: "Data scientist",
    group: "Data and technology",
    family: "technology",
    synonyms: ["machine learning", "statistician", "ml", "modelling", "python"],
    focus:
      "Builds statistical and machine learning models. Needs sound methods, working code, proper validation and a clear account of results and their limits.",
  },
  {
    id: "data_engineer",
    label: "Data engineer",
    group: "Data and technology",
    family: "technology",
    synonyms: ["etl", "data pipeline", "spark", "airflow", "dbt", "data platform", "warehouse"],
    focus:
      "Builds and runs data pipelines and platforms. Needs correct, efficient code and SQL, data modelling, orchestration and reliability practice, and care with personal data.",
  },
  {
    id: "ml_engineer",
    label: "AI / ML engineer",
    group: "Data and technology",
    family: "technology",
    synonyms: ["ai engineer", "mlops", "llm", "deep learning", "genai"],
    focus:
      "Builds and deploys AI and machine learning systems. Needs working code, training, evaluation and serving practice, and the rules that govern AI systems and personal data.",
  },
  {
    id: "software_engineer",
    label: "Software engineer / developer",
    group: "Data and technology",
    family: "technology",
    synonyms: ["developer", "programmer", "sde", "full stack", "backend", "frontend", "coder"],
    focus:
      "Writes and maintains software. Needs correct, idiomatic code, help with debugging, design trade-offs, tests and secure coding practice.",
  },
  {
    id: "devops_engineer",
    label: "DevOps / cloud engineer",
    group: "Data and technology",
    family: "technology",
    synonyms: ["sre", "site reliability", "cloud", "aws", "azure", "kubernetes", "platform engineer"],
    focus:
      "Runs infrastructure, cloud platforms and deployments. Needs correct configuration and scripts, reliability and security practice, and change steps that can be rolled back.",
  },
  {
    id: "security_professional",
    label: "Cybersecurity professional",
    group: "Data and technology",
    family: "technology",
    synonyms: ["security analyst", "infosec", "ciso", "pentester", "soc analyst", "grc"],
    focus:
      "Protects systems and data: security operations, testing, incident response and governance. Needs current control guidance, the standards and the incident-reporting rules that apply; offensive techniques only for authorised work.",
  },
  {
    id: "it_professional",
    label: "IT support / administrator",
    group: "Data and technology",
    family: "technology",
    synonyms: ["system administrator", "it manager", "helpdesk", "network engineer"],
    focus:
      "Supports users and runs systems and networks. Needs clear troubleshooting steps, configuration guidance and safe administration practice.",
  },
  {
    id: "business_analyst",
    label: "Business analyst",
    group: "Business and product",
    family: "business",
    synonyms: ["ba", "requirements", "process analyst", "systems analyst"],
    focus:
      "Connects business needs to solutions: requirements, processes and analysis. Needs clear requirement documents, process maps, user stories with acceptance criteria and sound data analysis.",
  },
  {
    id: "product_manager",
    label: "Product manager",
    group: "Business and product",
    family: "business",
    synonyms: ["pm", "product owner", "apm", "product lead"],
    focus:
      "Decides what a product does and why. Needs requirement documents, prioritisation, metrics, synthesis of user research and launch plans, with an eye on the rules that apply to the product.",
  },
  {
    id: "project_manager",
    label: "Project / programme manager",
    group: "Business and product",
    family: "business",
    synonyms: ["program manager", "pmp", "scrum master", "delivery manager"],
    focus:
      "Plans and delivers projects and programmes. Needs plans, schedules, risk and issue logs, status reports and clear messages to stakeholders.",
  },
  {
    id: "consultant",
    label: "Management consultant",
    group: "Business and product",
    family: "business",
    synonyms: ["strategy consultant", "advisor", "big four", "consulting"],
    focus:
      "Advises organisations on strategy and operations. Needs structured analysis, market and financial reasoning with stated assumptions, and recommendations ready for a client.",
  },
  {
    id: "founder",
    label: "Founder / business owner",
    group: "Business and product",
    family: "business",
    synonyms: ["entrepreneur", "startup", "ceo", "proprietor", "msme", "small business"],
    focus:
      "Runs their own business. Needs practical guidance on registration, contracts, tax, employment, compliance and funding, in plain words with the next steps.",
  },
  {
    id: "hr_professional",
    label: "HR professional",
    group: "Business and product",
    family: "business",
    synonyms: [
      "human resources",
      "recruiter",
      "talent acquisition",
      "people operations",
      "hrbp",
      "payroll",
    ],
    focus:
      "Handles hiring, employment, policies and payroll. Needs the employment law that applies, compliant letters and policies, and fair, documented processes.",
  },
  {
    id: "marketing_professional",
    label: "Marketing professional",
    group: "Business and product",
    family: "business",
    synonyms: ["marketer", "digital marketing", "growth", "seo", "brand manager", "content marketing"],
    focus:
      "Plans and runs marketing: campaigns, content, brand and growth. Needs effective copy and plans that respect advertising, consumer protection and data protection rules.",
  },
  {
    id: "sales_professional",
    label: "Sales professional",
    group: "Business and product",
    family: "business",
    synonyms: ["sales", "account executive", "business development", "bd", "key account manager"],
    focus:
      "Sells to customers and manages accounts. Needs clear proposals, emails and negotiation plans, with accurate claims about products and terms.",
  },
  {
    id: "operations_manager",
    label: "Operations / supply chain manager",
    group: "Business and product",
    family: "business",
    synonyms: ["operations", "supply chain", "logistics", "procurement", "purchasing"],
    focus:
      "Runs operations, procurement, logistics or the supply chain. Needs process design, supplier contracts, trade and compliance rules, and clear measures of performance.",
  },
  {
    id: "student",
    label: "Student",
    group: "Education and research",
    family: "education",
    synonyms: ["undergraduate", "college student", "school student", "graduate student", "learner"],
    focus:
      "Studying at school, college or university. Needs clear explanations, worked examples and study plans, and help to learn rather than work to hand in as their own.",
  },
  {
    id: "teacher",
    label: "Teacher / professor",
    group: "Education and research",
    family: "education",
    synonyms: ["professor", "lecturer", "faculty", "educator", "tutor", "school teacher"],
    focus:
      "Teaches at a school, college or university. Needs accurate subject content, lesson plans, assessments and rubrics aligned to the curriculum, and fair feedback on students' work.",
  },
  {
    id: "researcher",
    label: "Researcher / scientist",
    group: "Education and research",
    family: "research",
    synonyms: ["scientist", "research scholar", "phd", "postdoc", "academic", "r&d"],
    focus:
      "Does research in a university, institute or company. Needs literature with real citations, sound methods and statistics, the ethics and integrity requirements, and clear academic writing.",
  },
  {
    id: "civil_servant",
    label: "Government officer / civil servant",
    group: "Public sector and media",
    family: "publicSector",
    synonyms: ["government", "ias", "bureaucrat", "public servant", "officer", "administrator"],
    focus:
      "Works in government administration. Needs the governing rules and procedures, accurate notes, orders and replies, and decisions that are lawful, reasoned and recorded.",
  },
  {
    id: "policy_analyst",
    label: "Policy analyst / NGO professional",
    group: "Public sector and media",
    family: "publicSector",
    synonyms: ["policy", "ngo", "non-profit", "think tank", "public policy", "advocacy"],
    focus:
      "Analyses public policy or works for an NGO or think tank. Needs sourced evidence, the legal and institutional context, balanced options and clear briefs.",
  },
  {
    id: "journalist",
    label: "Journalist / writer",
    group: "Public sector and media",
    family: "media",
    synonyms: ["reporter", "editor", "writer", "content creator", "author", "blogger"],
    focus:
      "Reports, writes and publishes. Needs facts verified against their sources, the law on defamation, privacy, contempt and copyright, and clear, fair writing.",
  },
  {
    id: "real_estate_professional",
    label: "Real estate professional",
    group: "Property and built environment",
    family: "realEstate",
    synonyms: ["realtor", "property agent", "broker", "property manager", "builder", "developer"],
    focus:
      "Buys, sells, lets, manages or develops property. Needs the property, registration, tax and regulatory rules, checks on title and approvals, and clear agreements.",
  },
  {
    id: "architect",
    label: "Architect",
    group: "Property and built environment",
    family: "builtEnvironment",
    synonyms: ["architecture", "urban planner", "interior designer"],
    focus:
      "Designs buildings and places. Needs the building codes, planning, fire and accessibility rules and standards that apply, and clear specifications and reports.",
  },
  {
    id: "engineer",
    label: "Engineer (civil, mechanical, electrical)",
    group: "Property and built environment",
    family: "builtEnvironment",
    synonyms: [
      "civil engineer",
      "mechanical engineer",
      "electrical engineer",
      "structural engineer",
      "site engineer",
    ],
    focus:
      "Designs, builds or maintains structures, machines or electrical systems. Needs the governing codes and standards by clause, calculations with units shown, and the safety requirements.",
  },
  {
    id: "designer",
    label: "Designer",
    group: "Other",
    family: "general",
    synonyms: ["ux", "ui", "graphic designer", "product designer", "creative"],
    focus:
      "Designs products, interfaces or visual work. Needs clear design reasoning, accessibility and usability guidance, and care over the rights in fonts, images and other assets.",
  },
  {
    id: "freelancer",
    label: "Freelancer / independent professional",
    group: "Other",
    family: "business",
    synonyms: ["self-employed", "contractor", "gig", "independent"],
    focus:
      "Works independently for clients. Needs sound contracts and invoices, the tax and registration rules for self-employment, and clear client communication.",
  },
];
