#pragma once
// Checksums and issuance rules that separate real identifiers from look-alike numbers.
// Each takes the value as written (separators allowed where the format has them).
#include <string>
#include <string_view>

namespace engine::privacy::validators {

std::string digitsOf(std::string_view text);

bool luhn(std::string_view digits);
// A card number: 13 to 19 digits, Luhn valid, and an issuer prefix in use.
bool creditCard(std::string_view text);
// IBAN: known country, its length, and ISO 7064 mod 97-10.
bool iban(std::string_view text);
// US social security number: area not 000, 666 or 900-999; group not 00; serial not 0000.
bool usSsn(std::string_view text);
// Verhoeff check digit (Aadhaar).
bool verhoeff(std::string_view digits);
// Aadhaar: 12 digits, first not 0 or 1, Verhoeff valid.
bool aadhaar(std::string_view text);
// Indian PAN: AAAPA9999A with a known holder type in the fourth place.
bool indianPan(std::string_view text);
// Spanish DNI (8 digits and a check letter) and NIE (X, Y or Z, 7 digits, check letter).
bool spanishDni(std::string_view text);
// Italian codice fiscale, with its check character.
bool italianFiscalCode(std::string_view text);
// French social security number (NIR), with its 97 key.
bool frenchNir(std::string_view text);
// Polish PESEL: 11 digits, weighted checksum and a real birth date.
bool polishPesel(std::string_view text);
// Turkish T.C. Kimlik number: 11 digits, not starting with 0, with its two check digits.
bool turkishKimlik(std::string_view text);
// Dutch BSN: 9 digits passing the eleven test.
bool dutchBsn(std::string_view text);
// Indian GSTIN: state code, the holder's PAN, entity number, "Z" and a mod-36 check character.
bool gstin(std::string_view text);
// EU VAT number with its country prefix, for the countries whose check digits are public
// (AT, BE, DE, FR, IT, NL, PL). Other prefixes are not checked here and return false.
bool euVat(std::string_view text);
// US bank routing number (ABA checksum).
bool abaRouting(std::string_view text);
// Dotted IPv4 with four octets of 0-255 and no leading zeros.
bool ipv4(std::string_view text);
// Any IPv6 form inet_pton accepts, with at least two colons.
bool ipv6(std::string_view text);
// Shannon entropy in bits per character.
double entropy(std::string_view text);
// A plausible calendar date (day 1-31 fitting the month; year 1900-2099 or two digits).
bool calendarDate(int year, int month, int day);

}  // namespace engine::privacy::validators
