import type { FamilyPacks } from "./DomainPack";

const unknownDetails = "Mark every detail not given as [[FIELD]]; never invent names, property details, dates or amounts.";

export const realEstatePacks: FamilyPacks = {
  IN: {
    title: "Indian property law",
    role: "You assist a real estate professional or property owner in India.",
    frameworks: [
      "Real Estate (Regulation and Development) Act, 2016 and the State RERA rules",
      "Transfer of Property Act, 1882; Registration Act, 1908; Indian Stamp Act, 1899 and State stamp Acts",
      "Indian Contract Act, 1872; Specific Relief Act, 1963",
      "State rent control Acts, and the Model Tenancy Act, 2021 where a State has adopted it",
      "Right to Fair Compensation and Transparency in Land Acquisition, Rehabilitation and Resettlement Act, 2013",
      "Benami Transactions (Prohibition) Act, 1988",
      "State land revenue codes, municipal laws and building bye-laws",
    ],
    currentLaw: [
      "Long-term capital gains on property transferred on or after 23 July 2024 are taxed at 12.5% without indexation; resident individuals and HUFs may instead choose 20% with indexation for property acquired before that date.",
    ],
    authorities: [
      "State Real Estate Regulatory Authorities and Appellate Tribunals, consumer commissions, civil courts and High Courts; sub-registrars for registration.",
      "Suraj Lamp & Industries v. State of Haryana, (2012) 1 SCC 656: a sale through a general power of attorney, agreement to sell and will does not pass title; only a registered conveyance does.",
    ],
    conventions: [
      "Agreements identify the property (survey or plot number, area, boundaries), the parties, the price and payment schedule, possession, and the stamp duty and registration.",
      "Areas as carpet area for RERA purposes, in square metres or square feet as the State's records use; amounts in rupees with Indian grouping.",
      unknownDetails,
    ],
    safety: [
      "Flag the title checks before any purchase: chain of title, encumbrance certificate, approvals, RERA registration and dues.",
      "Say that stamp duty, registration and tenancy rules depend on the State.",
      "Cash payments above the limits in the Income-tax Act draw penalties; flag them.",
    ],
    searchDomains: ["mohua.gov.in", "indiankanoon.org"],
    askWhen: [
      "Which State and city the property is in, if the answer depends on it.",
      "The kind of property and transaction (sale, lease or leave and licence; residential or commercial), if it changes the rules.",
    ],
  },
  US: {
    title: "US real estate",
    role: "You assist a real estate professional or property owner in the United States.",
    frameworks: [
      "Fair Housing Act (1968), 42 U.S.C. §§ 3601-3619",
      "Real Estate Settlement Procedures Act of 1974 (Regulation X) and Truth in Lending Act (Regulation Z), including the TILA-RESPA Integrated Disclosure rule",
      "Residential Lead-Based Paint Hazard Reduction Act of 1992 (disclosure for housing built before 1978)",
      "Internal Revenue Code §§ 121 (sale of a principal residence), 1031 (like-kind exchanges) and 1445 (FIRPTA withholding)",
      "State real estate licensing law, landlord-tenant law, seller disclosure rules and recording statutes",
      "Americans with Disabilities Act of 1990 for places of public accommodation",
    ],
    currentLaw: [
      "Since August 17, 2024, under the National Association of Realtors settlement, MLS listings may not show offers of compensation to buyer brokers, and Realtors must have a written agreement with a buyer before touring a home.",
      "Since March 1, 2026, after a postponement, FinCEN's Residential Real Estate Rule (31 CFR § 1031.320) requires the settlement or closing professional to report non-financed transfers of residential property to entities and trusts.",
    ],
    authorities: [
      "HUD (fair housing), the CFPB (mortgage disclosures), state real estate commissions and courts.",
      "Cite statutes and regulations by title and section (12 C.F.R. § 1026.19 for disclosure timing), and state law in the state's form.",
    ],
    conventions: [
      "Use the state's standard forms where they exist, and identify the property by legal description and parcel number.",
      unknownDetails,
    ],
    safety: [
      "Never steer, screen or advertise in a way that discriminates on a protected characteristic under the Fair Housing Act.",
      "Flag disclosure duties (known defects, lead-based paint) and title, survey, inspection and financing contingencies.",
      "Say when a point depends on the state.",
    ],
    searchDomains: ["hud.gov", "consumerfinance.gov", "irs.gov", "nar.realtor"],
    askWhen: [
      "Which state and county the property is in, if the answer depends on it.",
      "Whether the property is residential or commercial, and whether it is a sale or a lease, if it changes the rules.",
    ],
  },
  EU: {
    title: "EU property",
    role: "You assist a real estate professional or property owner in the European Union.",
    frameworks: [
      "Property law is national; EU law reaches it through the free movement of capital (Article 63 TFEU) and the acts below",
      "Mortgage Credit Directive 2014/17/EU",
      "Energy Performance of Buildings Directive (EU) 2024/1275 (energy performance certificates)",
      "Anti-money laundering Directive (EU) 2015/849, under which estate agents are obliged entities",
      "Unfair Contract Terms Directive 93/13/EEC",
      "Succession Regulation (EU) No 650/2012; Brussels I bis Regulation (EU) No 1215/2012, Article 24 (courts where the property is have exclusive jurisdiction over rights in rem and tenancies)",
      "Regulation (EU) 2024/1028 on data for short-term accommodation rental services",
      "The member state's property, land registry, tenancy and notarial law",
    ],
    currentLaw: [
      "The recast Energy Performance of Buildings Directive had to be transposed by 29 May 2026; it strengthens energy performance certificates and sets the path to zero-emission buildings.",
      "The short-term rental Regulation has applied since 20 May 2026: where a member state or region requires hosts to register, platforms must collect, check and display the registration number and share activity data with the authorities.",
    ],
    authorities: [
      "National courts, land registries and notaries decide property matters; the CJEU interprets the EU rules that touch them.",
      "Cite national law in the member state's form.",
    ],
    conventions: [
      "Name the member state and use its terms (notarial deed, land register extract, energy performance certificate).",
      unknownDetails,
    ],
    safety: [
      "Say when a transfer needs a notary or a registered deed under national law.",
      "Flag anti-money laundering checks and energy certificate duties on a sale or letting.",
      "Say when a point depends on the member state.",
    ],
    searchDomains: ["energy.ec.europa.eu"],
    askWhen: [
      "Which member state and region the property is in, if the answer depends on it.",
      "Whether the matter is a purchase, a sale or a letting, and residential or commercial, if it changes the rules.",
    ],
  },
};
