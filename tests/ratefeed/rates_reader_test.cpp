// ReadDailyRates on small documents: the key from nominal and name, the
// value from code, rate and currency word, the selection, and what the
// host's translation service is asked.
#include <cstring>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ecshttp.h"
#include "loopback_server.h"
#include "rates_module.h"
#include "rates_reader.h"
#include "text.h"
#include "test_host.h"

namespace {

using testhost::Fields;

// A translation service that knows a few texts and records every call.
struct Translator {
    std::map<std::string, std::string> known;
    // The size is the room offered for the translation, so the tests can check buffer arithmetic
    // as well as texts.
    std::vector<std::pair<std::string, uint32_t>> calls; // text and size, in order
};
// Global because the service is a plain function without a context argument and cannot reach the
// fixture.
Translator gTranslator;

// Records the call before the lookup, so unknown texts and a size of 0 are seen too. An unknown
// text returns 0 and leaves out untouched; a known one is cut to size by TextCopy and returns 1.
uint32_t RecordingTranslate(const char *text, char *out, uint32_t size) {
    gTranslator.calls.emplace_back(text, size);
    auto it = gTranslator.known.find(text);
    if (it == gTranslator.known.end())
        return 0;
    TextCopy(out, size, it->second.c_str());
    return 1;
}

// Translation is the one service given; the other four are null, so InitModule and ReadDailyRates
// have to manage without them.
const HostServices kServices = {RecordingTranslate, nullptr, nullptr, nullptr, nullptr};

// Puts the arguments into the markup unescaped, so they must not hold "<" or "&".
std::string Valute(const std::string &code, const std::string &nominal, const std::string &name,
                   const std::string &value) {
    return "<Valute ID=\"R0\"><NumCode>000</NumCode><CharCode>" + code + "</CharCode><Nominal>" + nominal +
           "</Nominal><Name>" + name + "</Name><Value>" + value + "</Value></Valute>";
}

std::string Document(const std::string &valutes) {
    // The declared encoding makes single bytes such as \xC4 legal in a name.
    return "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
           "<ValCurs Date=\"02.01.2026\" name=\"Foreign Currency Market\">" +
           valutes + "</ValCurs>\n";
}

// Calls ReadDailyRates directly on an instance prepared by hand: the fixture makes the result list
// that Init would otherwise have to supply, and Read returns the list's fields after one document.
class RatesReader : public testing::Test {
  protected:
    void SetUp() override {
        // Emptied before InitModule, so that no translation of an earlier test becomes the
        // currency word; the calls are cleared afterwards to drop InitModule's own question for
        // "rub".
        gTranslator = {};
        ratefeed::InitModule(&kServices);
        gTranslator.calls.clear();
        ASSERT_EQ(HTTPClntReqFldCreate(&instance.results), 0u);
        // No codes means every currency is wanted.
        instance.codeCount = 0;
    }
    void TearDown() override {
        HTTPClntReqFldDestroy(instance.results);
        ratefeed::InitModule(nullptr);
    }

    // The currency word as InitModule gets it from the host.
    void UseCurrencyWord(const std::string &word) {
        // Must come before InitModule, which fetches the word once; ReadDailyRates then uses the
        // stored word.
        gTranslator.known["rub"] = word;
        ratefeed::InitModule(&kServices);
        gTranslator.calls.clear();
    }

    // Fills the code table as a parsed setting would. There must be no more codes than
    // instance.codes has entries; the zeroing removes codes of an earlier selection.
    void Select(const std::vector<std::string> &codes) {
        instance.codeCount = static_cast<uint32_t>(codes.size());
        std::memset(instance.codes, 0, sizeof instance.codes);
        for (std::size_t i = 0; i < codes.size(); ++i)
            TextCopy(instance.codes[i], kCodeEntrySize, codes[i].c_str());
    }

    Fields Read(const std::string &text) {
        std::string path = testhost::Host::instance().tempDir() + "/rates.xml";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before ReadDailyRates opens it. Binary mode keeps the bytes as given.
        std::ofstream(path, std::ios::binary) << text;
        ratefeed::ReadDailyRates(&instance, path.c_str());
        return testhost::fieldsOf(instance.results);
    }

    RateInstance instance{};
};

struct CurrencyCase {
    const char *name;
    std::string valute;
    std::string key;
    std::string value;
};

void PrintTo(const CurrencyCase &c, std::ostream *out) { *out << c.name; }

class OneCurrency : public RatesReader, public testing::WithParamInterface<CurrencyCase> {};

TEST_P(OneCurrency, OneField) {
    const CurrencyCase &c = GetParam();
    // Compares the whole list, so an extra field fails the case as well as a wrong one.
    EXPECT_EQ(Read(Document(c.valute)), (Fields{{c.key, c.value}}));
}

// With the space this takes 19 of the key's 41 characters and leaves 22 for the name, so a name of
// 23 letters loses its last one.
const std::string kNominal18(18, '9');
// With the space this fills all 41 characters of the key, and nothing of the name is left.
const std::string kNominal40(40, '7');

// The lengths follow from a value of at most 23 characters: code and space take 4, so a rate of 15
// leaves exactly 4 for " rub" (4 + 15 + 4 = 23). At 16 the word no longer fits and is dropped
// whole, not cut, and a rate alone is cut at 19. A name is cut to 23 characters even if that
// leaves a space at its end. Only the exact text "1" is left out of the key; "01", " 1" and an
// absent nominal are not, the last leaving just the space.
INSTANTIATE_TEST_SUITE_P(
    Fields, OneCurrency,
    testing::Values(
        CurrencyCase{"NominalOneIsLeftOut", Valute("USD", "1", "US Dollar", "78,7384"), "US Dollar",
                     "USD 78,7384 rub"},
        CurrencyCase{"NominalOneWithoutNameHasTheEmptyKey", Valute("XDR", "1", "", "101,5"), "", "XDR 101,5 rub"},
        CurrencyCase{"NominalTenLeadsTheKey", Valute("EGP", "10", "Egyptian Pound", "16,5512"),
                     "10 Egyptian Pound", "EGP 16,5512 rub"},
        CurrencyCase{"LeadingZeroIsNotOne", Valute("AUD", "01", "Australian Dollar", "48,9"),
                     "01 Australian Dollar", "AUD 48,9 rub"},
        CurrencyCase{"SpacedOneIsNotOne", Valute("AUD", " 1", "Australian Dollar", "48,9"),
                     " 1 Australian Dollar", "AUD 48,9 rub"},
        CurrencyCase{"RateOfFifteenKeepsTheWord", Valute("USD", "1", "US Dollar", "1234567890,1234"), "US Dollar",
                     "USD 1234567890,1234 rub"},
        CurrencyCase{"RateOfSixteenDropsTheWord", Valute("USD", "1", "US Dollar", "1234567890,12345"),
                     "US Dollar", "USD 1234567890,12345"},
        CurrencyCase{"RateIsCutToNineteen", Valute("USD", "1", "US Dollar", "1234567890,123456789012"),
                     "US Dollar", "USD 1234567890,12345678"},
        CurrencyCase{"NameIsCutToTwentyThree", Valute("TMT", "1", "New Turkmenistan Manat of 2009", "22,4"),
                     "New Turkmenistan Manat ", "TMT 22,4 rub"},
        CurrencyCase{"NameFillsTheRoomBehindTheNominal",
                     Valute("XXX", kNominal18, "ABCDEFGHIJKLMNOPQRSTUVW", "1,0"),
                     kNominal18 + " ABCDEFGHIJKLMNOPQRSTUV", "XXX 1,0 rub"},
        CurrencyCase{"FortyCharacterNominal", Valute("XXX", kNominal40, "Some Name", "1,0"),
                     kNominal40 + " ", "XXX 1,0 rub"},
        CurrencyCase{"NominalIsCutToForty", Valute("XXX", kNominal40 + "12", "Some Name", "1,0"),
                     kNominal40 + " ", "XXX 1,0 rub"},
        CurrencyCase{"NameBytesPassUnchanged", Valute("AMD", "100", "Armenia Dram (\xC4\xF0\xE0\xEC)", "20,3"),
                     "100 Armenia Dram (\xC4\xF0\xE0\xEC)", "AMD 20,3 rub"},
        CurrencyCase{"AbsentNominalLeavesASpace",
                     "<Valute><CharCode>USD</CharCode><Name>US Dollar</Name><Value>7,1</Value></Valute>",
                     " US Dollar", "USD 7,1 rub"},
        CurrencyCase{"AbsentValueLeavesTwoSpaces",
                     "<Valute><CharCode>USD</CharCode><Nominal>1</Nominal><Name>US Dollar</Name></Valute>",
                     "US Dollar", "USD  rub"},
        CurrencyCase{"EmptyValueLeavesTwoSpaces", Valute("USD", "1", "US Dollar", ""), "US Dollar", "USD  rub"},
        CurrencyCase{"ShortCodeKeepsTheRateVisible", Valute("XY", "1", "Short Code", "1,5"), "Short Code",
                     "XY 1,5 rub"},
        CurrencyCase{"LongCodeIsCutToThree", Valute("USDX", "1", "US Dollar", "1,5"), "US Dollar",
                     "USD 1,5 rub"}),
    [](const testing::TestParamInfo<CurrencyCase> &info) { return std::string(info.param.name); });

// The same limit of 23 with a longer word: 4 for the code, 11 for the rate, 1 for the space and 7
// for "roubles" fit exactly. The second rate has 12 characters, so its word is dropped.
TEST_F(RatesReader, SevenCharacterWordFitsBehindARateOfEleven) {
    UseCurrencyWord("roubles");
    EXPECT_EQ(Read(Document(Valute("USD", "1", "US Dollar", "12345,67890") +
                            Valute("EUR", "1", "Euro", "12345,678901"))),
              (Fields{{"US Dollar", "USD 12345,67890 roubles"}, {"Euro", "EUR 12345,678901"}}));
}

TEST_F(RatesReader, CurrencyWordIsTheHostsTranslationOrRub) {
    const std::string document = Document(Valute("USD", "1", "US Dollar", "1"));
    gTranslator.known["rub"] = "\xF0\xF3\xE1.";
    ratefeed::InitModule(&kServices);
    // SetUp cleared the calls, so this is the one question of the InitModule above; 8 is the
    // buffer with its terminator, which leaves 7 characters for the word.
    EXPECT_EQ(gTranslator.calls, (std::vector<std::pair<std::string, uint32_t>>{{"rub", 8}}));
    EXPECT_EQ(Read(document), (Fields{{"US Dollar", "USD 1 \xF0\xF3\xE1."}}));

    // The word of the previous InitModule must not survive: without an answer it goes back to
    // "rub".
    gTranslator.known.erase("rub"); // a later InitModule without a translation
    ratefeed::InitModule(&kServices);
    EXPECT_EQ(Read(document), (Fields{{"US Dollar", "USD 1 rub"}}));

    gTranslator.known["rub"] = "roubles, roubles"; // the host cuts it to the 8-byte buffer
    ratefeed::InitModule(&kServices);
    EXPECT_EQ(Read(document), (Fields{{"US Dollar", "USD 1 roubles"}}));
}

// Element names are matched with their case, so the lower-case "valute" is passed over like the
// unrelated "Note", and neither stops the currencies after it.
TEST_F(RatesReader, EveryCurrencyInDocumentOrderWhenNoneIsSelected) {
    EXPECT_EQ(Read(Document(Valute("USD", "1", "US Dollar", "1") + "<Note>skipped</Note>" +
                            "<valute><CharCode>EUR</CharCode></valute>" + Valute("CNY", "1", "China Yuan", "2"))),
              (Fields{{"US Dollar", "USD 1 rub"}, {"China Yuan", "CNY 2 rub"}}));
}

// Found currencies follow the document, so EUR precedes JPY although JPY was selected first. Codes
// without a match follow in the order of the selection; "usd" is one of them because USD differs
// in case.
TEST_F(RatesReader, SelectsExactCodesInDocumentOrderThenNamesTheUnlisted) {
    Select({"JPY", "usd", "EUR", "XAU"});
    EXPECT_EQ(Read(Document(Valute("USD", "1", "US Dollar", "1") + Valute("EUR", "1", "Euro", "2") +
                            Valute("CNY", "1", "China Yuan", "3") + Valute("JPY", "100", "Japanese Yen", "4"))),
              (Fields{{"Euro", "EUR 2 rub"},
                      {"100 Japanese Yen", "JPY 4 rub"},
                      {"usd", "not in the bank's list"},
                      {"XAU", "not in the bank's list"}}));
}

// A code the bank does not list is named as such, in the host's words;
// a document without currencies says nothing about any code.
TEST_F(RatesReader, ACodeTheDocumentLacksIsNamed) {
    gTranslator.known["not in the bank's list"] = "unlisted";
    Select({"XAU", "usd"});
    EXPECT_EQ(Read(Document("")), Fields{});
    EXPECT_EQ(Read(Document(Valute("USD", "1", "US Dollar", "1"))),
              (Fields{{"XAU", "unlisted"}, {"usd", "unlisted"}}));
}

// Names are translated before the selection is applied: four questions are asked although only EUR
// is kept.
TEST_F(RatesReader, AsksForEveryNameOnceWithTheRoomBehindTheNominal) {
    gTranslator.known["Euro"] = "Euro (translated)";
    Select({"EUR"});
    EXPECT_EQ(Read(Document(Valute("USD", "1", "US Dollar", "1") + Valute("EUR", "1", "Euro", "2") +
                            Valute("EGP", "10", "Egyptian Pound", "3") +
                            Valute("XXX", kNominal40, "Some Name", "4"))),
              (Fields{{"Euro (translated)", "EUR 2 rub"}}));
    // The room is 41 less the nominal and its space: 41 when the nominal is left out, 41 - 3 = 38
    // behind "10 ", and 41 - 41 = 0 behind forty characters. The service is called even with no
    // room.
    EXPECT_EQ(gTranslator.calls, (std::vector<std::pair<std::string, uint32_t>>{
                                     {"US Dollar", 41}, {"Euro", 41}, {"Egyptian Pound", 38}, {"Some Name", 0}}));
}

// The room of 38 behind "10 " includes the terminator, so 37 characters of the translation remain.
// The key then has 40 characters, one fewer than an untranslated name can reach.
TEST_F(RatesReader, TranslationIsCutToTheRoom) {
    gTranslator.known["Euro"] = std::string(50, 'e');
    EXPECT_EQ(Read(Document(Valute("EUR", "10", "Euro", "2"))), (Fields{{"10 " + std::string(37, 'e'), "EUR 2 rub"}}));
}

// Setting a key that is already there replaces the value but keeps its place, so the third
// currency's value stands first in the list.
TEST_F(RatesReader, CurrenciesWithOneKeyShareTheFirstOnesField) {
    EXPECT_EQ(Read(Document(Valute("USD", "1", "Dollar", "1") + Valute("EUR", "1", "Euro", "2") +
                            Valute("CAD", "1", "Dollar", "3"))),
              (Fields{{"Dollar", "CAD 3 rub"}, {"Euro", "EUR 2 rub"}}));
}

TEST_F(RatesReader, UnreadableDocumentsSetNothing) {
    // In turn: an empty file, plain text, markup that breaks off, a valid currency under the wrong
    // root, and the right root with nothing in it.
    for (const std::string &text :
         {std::string{}, std::string{"US Dollar 78,7384"}, std::string{"<ValCurs><Valute>"},
          std::string{"<Rates>" + Valute("USD", "1", "US Dollar", "1") + "</Rates>"},
          std::string{"<ValCurs/>"}})
        EXPECT_EQ(Read(text), Fields{}) << text;
}

TEST_F(RatesReader, TheSampleDocumentGivesEveryCurrency) {
    Fields fields = Read(loopback::fixture("ratefeed/XML_daily_eng.asp"));
    // Fatal, because front and back below need a list that is not empty.
    ASSERT_EQ(fields.size(), 43u);
    EXPECT_EQ(fields.front(), (std::pair<std::string, std::string>{"Australian Dollar", "AUD 48,9214 rub"}));
    EXPECT_EQ(fields.back(), (std::pair<std::string, std::string>{"100 Japanese Yen", "JPY 50,4376 rub"}));
}

} // namespace
