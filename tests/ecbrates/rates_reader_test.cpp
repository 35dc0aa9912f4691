// The reader on documents in the bank's layout: the selection, the base,
// the document's date, and documents that are cut, empty, of another kind
// or hostile.
#include <cstdio>
#include <fstream>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "ecbrates.h"
#include "loopback_server.h"
#include "rates_reader.h"
#include "test_host.h"

namespace {

using ecbrates::RatesReply;
using testhost::Fields;

// Passes XML files to ReadReferenceRates and compares both its reply and the full list of fields
// left in the instance. Each test goes through Init, the read and Done on a fresh instance, so the
// selection and base come from parsed settings as they would in use. The date form is given
// explicitly, which keeps the results independent of the locale.
constexpr CountryDate kMonthFirst = {0, "/"};

struct ReaderCase {
    const char *name;
    // A string and not a pointer like its neighbours, because one row gets its path from a call
    // whose temporary result would be gone when the case runs.
    std::string file; // under tests/fixtures/ecbrates, or a path written by the test
    const char *list;
    const char *base;
    RatesReply reply;
    Fields shows;
};

void PrintTo(const ReaderCase &c, std::ostream *out) { *out << c.name; }

// A file beside the test host's temporary names.
std::string WrittenFile(const std::string &name, const std::string &bytes) {
    std::string path = testhost::Host::instance().tempDir() + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// Half of the bytes leave the root element unclosed, so the parser meets the end of the file in
// the middle of the document.
std::string CutDocument() {
    std::string whole = loopback::fixture("ecbrates/eurofxref-daily.xml");
    return WrittenFile("cut.xml", whole.substr(0, whole.size() / 2));
}

// "@empty" and "@cut" are written when the case runs.
std::string FixtureOrPath(const std::string &file) {
    if (file == "@empty")
        return WrittenFile("empty.xml", "");
    if (file == "@cut")
        return CutDocument();
    // An absolute path is used as it stands, and any other name is looked up among the fixtures.
    // The name must not be empty, since front() needs a character.
    return file.front() == '/' ? file : loopback::fixturePath("ecbrates/" + file);
}

// The pound is asked for too but is missing from the document: a missing currency is dropped
// without a message, unlike a missing base.
const Fields kNoPoundInEuros = {{"US Dollar", "USD 0.9604 EUR"}, {"Date", "12/24/2026"}};

class Reader : public testing::TestWithParam<ReaderCase> {};

TEST_P(Reader, Shows) {
    const ReaderCase &c = GetParam();
    testhost::FieldList settings;
    settings.set("list", c.list);
    settings.set("base", c.base);
    ecbrates::EcbInstance instance{};
    ASSERT_EQ(ecbrates::Init(settings.handle(), &instance), INIT_READY);
    EXPECT_EQ(ecbrates::ReadReferenceRates(instance, FixtureOrPath(c.file).c_str(), kMonthFirst), c.reply);
    // Compared on failure as well: NotRates leaves no fields, while NoBaseRate leaves one error
    // line.
    EXPECT_EQ(testhost::fieldsOf(instance.results), c.shows);
    ecbrates::Done(&instance);
}

// A named list sets the order of the lines, and the date comes last. In the hostile document the
// entity in the date must stay as the text "&lol;" and not be expanded, and XAU, having no name,
// is shown by its code. A document without rates counts as read and shows nothing, even though its
// base USD has no rate either.
INSTANTIATE_TEST_SUITE_P(
    Documents, Reader,
    testing::Values(
        ReaderCase{"EuroAndPoundInDollars", "eurofxref-daily.xml", "EUR GBP", "USD", RatesReply::Read,
                   {{"Euro", "EUR 1.0412 USD"}, {"British Pound Sterling", "GBP 1.2526 USD"}, {"Date", "12/18/2026"}}},
        ReaderCase{"InEurosWithNominals", "eurofxref-daily.xml", "USD JPY IDR", "", RatesReply::Read,
                   {{"US Dollar", "USD 0.9604 EUR"},
                    {"100 Japanese Yen", "JPY 0.6191 EUR"},
                    {"10000 Indonesian Rupiah", "IDR 0.5926 EUR"},
                    {"Date", "12/18/2026"}}},
        ReaderCase{"ListOrderAndSmallLetters", "eurofxref-daily.xml", "gbp eur", "usd", RatesReply::Read,
                   {{"British Pound Sterling", "GBP 1.2526 USD"}, {"Euro", "EUR 1.0412 USD"}, {"Date", "12/18/2026"}}},
        ReaderCase{"MissingCurrencyLeftOut", "no-pound.xml", "GBP USD", "EUR", RatesReply::Read, kNoPoundInEuros},
        ReaderCase{"MissingBaseIsAnError", "no-pound.xml", "USD", "GBP", RatesReply::NoBaseRate,
                   {{"ERROR", "No rate for the base currency"}}},
        ReaderCase{"HostileEntriesSkipped", "hostile.xml", "*", "EUR", RatesReply::Read,
                   {{"British Pound Sterling", "GBP 1.2031 EUR"},
                    {"XAU", "XAU 2000.0000 EUR"},
                    {"US Dollar", "USD 0.9604 EUR"},
                    {"Date", "12/18/2026 &lol;"}}},
        ReaderCase{"NoRatesShowNothing", "no-rates.xml", "*", "USD", RatesReply::Read, {}},
        ReaderCase{"EmptyFile", "@empty", "*", "", RatesReply::NotRates, {}},
        ReaderCase{"CutDocument", "@cut", "*", "", RatesReply::NotRates, {}},
        ReaderCase{"OtherRoot", loopback::fixturePath("ratefeed/XML_daily_eng.asp"), "*", "", RatesReply::NotRates,
                   {}}),
    [](const testing::TestParamInfo<ReaderCase> &info) { return std::string(info.param.name); });

// Every currency of the document, the base left out and the euro first.
TEST(ReaderAll, StarListsEveryCurrencyButTheBase) {
    testhost::FieldList settings;
    settings.set("list", "*");
    settings.set("base", "CHF");
    ecbrates::EcbInstance instance{};
    ASSERT_EQ(ecbrates::Init(settings.handle(), &instance), INIT_READY);
    // The 1 puts the day first, so the same date that reads 12/18/2026 elsewhere becomes
    // 18.12.2026.
    ASSERT_EQ(ecbrates::ReadReferenceRates(instance, loopback::fixturePath("ecbrates/eurofxref-daily.xml").c_str(),
                                           CountryDate{1, "."}),
              RatesReply::Read);
    Fields fields = testhost::fieldsOf(instance.results);
    ASSERT_EQ(fields.size(), 30u); // the document's 29 less the base, the euro and the date
    EXPECT_EQ(fields.front(), (std::pair<std::string, std::string>{"Euro", "EUR 0.9389 CHF"}));
    EXPECT_EQ(fields.back(), (std::pair<std::string, std::string>{"Date", "18.12.2026"}));
    // The blank after CHF matters: each rate ends in " CHF" with nothing behind it, so only a line
    // for the base itself, "CHF 1.0000 CHF", would match.
    for (const auto &field : fields)
        EXPECT_EQ(field.second.find("CHF "), std::string::npos) << field.first;
    ecbrates::Done(&instance);
}

} // namespace
