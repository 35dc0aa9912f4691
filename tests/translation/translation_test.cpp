// The host's slot 0 over the build tree's catalogs: Russian, every other
// language, and the English one that comes after the user's language.
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "test_locale.h"
#include "host_words.h"
#include "translation.h"

namespace {

constexpr char kUntouched = '#';

// A buffer of the given size inside a larger one filled with a mark, so a
// write past the size shows.
struct Buffer {
    char bytes[160];
    uint32_t size;
    explicit Buffer(uint32_t size) : size(size) { std::memset(bytes, kUntouched, sizeof bytes); }
    bool untouchedFrom(std::size_t from) const {
        for (std::size_t i = from; i < sizeof bytes; ++i)
            if (bytes[i] != kUntouched)
                return false;
        return true;
    }
};

void ClearLanguageEnvironment() {
    for (const char *name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
        unsetenv(name);
}

// The process as main leaves it: setlocale(LC_ALL, "") under env, then the
// catalogs bound.
void StartAs(const char *language, const char *locale) {
    ClearLanguageEnvironment();
    if (language != nullptr)
        setenv("LANGUAGE", language, 1);
    if (locale != nullptr)
        setenv("LC_ALL", locale, 1);
    // From "C", as a new process starts: a locale that setlocale cannot
    // find leaves the one an earlier test chose.
    std::setlocale(LC_ALL, "C");
    std::setlocale(LC_ALL, "");
    StartTranslation(TEST_CATALOG_DIR);
}

std::string Translated(const char *english) {
    Buffer out(128);
    if (TranslateText(english, out.bytes, out.size) == 0)
        return "(none)";
    return out.bytes;
}

struct CatalogCase {
    const char *name;
    const char *english;
    const char *russian;
};

// One text of each kind that the modules ask for.
const CatalogCase kCatalogCases[] = {
    {"SixcastWord", "south-west", "ЮЗ"},
    {"SixcastWordTheEnglishCatalogHasToo", "nord", "С"},
    {"SixcastUnit", "mm Hg", "мм рт. ст."},
    {"CurrencyWord", "rub", "руб"},
    {"CurrencyName", "US Dollar", "Доллар США"},
    {"ConditionText", "Chance of a Thunderstorm", "Возможна гроза"},
};

void PrintTo(const CatalogCase &c, std::ostream *out) { *out << c.english; }

class RussianCatalog : public testing::TestWithParam<CatalogCase> {};

TEST_P(RussianCatalog, LanguageRuUnderTheCUtf8Locale) {
    StartAs("ru", "C.UTF-8");
    EXPECT_EQ(Translated(GetParam().english), GetParam().russian);
}

TEST_P(RussianCatalog, LanguageRuUnderThePlainCLocale) {
    StartAs("ru", nullptr); // no locale asked for at all: "C"
    EXPECT_EQ(Translated(GetParam().english), GetParam().russian);
}

TEST_P(RussianCatalog, RussianMessagesLocale) {
    ClearLanguageEnvironment();
    std::string why;
    if (!UseLocale(LC_MESSAGES, "ru_RU.UTF-8", &why))
        GTEST_SKIP() << why;
    StartTranslation(TEST_CATALOG_DIR);
    EXPECT_EQ(Translated(GetParam().english), GetParam().russian);
}

TEST_P(RussianCatalog, MessagesLocaleThatIsNotInstalled) {
    StartAs(nullptr, "ru_RU.NOSUCHCODESET");
    EXPECT_EQ(Translated(GetParam().english), GetParam().russian);
}

INSTANTIATE_TEST_SUITE_P(Texts, RussianCatalog, testing::ValuesIn(kCatalogCases),
                         [](const testing::TestParamInfo<CatalogCase> &info) { return info.param.name; });

struct LanguageCase {
    const char *name;
    const char *language; // LANGUAGE, or nullptr
    const char *locale;   // LC_ALL, or nullptr
    const char *english;
    const char *translated;
};

// Each catalog reached as its users ask for it: by a locale of their
// country (installed or not), or by LANGUAGE, also under the plain C locale.
const LanguageCase kLanguageCases[] = {
    {"GermanLocale", nullptr, "de_DE.UTF-8", "Place not found", "Ort nicht gefunden"},
    {"GermanOfAustriaIsGerman", "de_AT", "C.UTF-8", "Sleet", "Schneeregen"},
    {"FrenchLocale", nullptr, "fr_FR.UTF-8", "Chance of a Thunderstorm", "Risque d'orage"},
    {"SpanishOfMexicoIsSpanish", nullptr, "es_MX.UTF-8", "light showers", "chubascos débiles"},
    {"BrazilianLocale", nullptr, "pt_BR.UTF-8", "US Dollar", "Dólar americano"},
    {"ItalianLocale", nullptr, "it_IT.UTF-8", "rime fog", "nebbia con brina"},
    {"PolishUnderThePlainCLocale", "pl", nullptr, "south-west", "płd.-zach."},
    {"UkrainianLocale", nullptr, "uk_UA.UTF-8", "Ukrainian Hryvnia", "Українська гривня"},
    {"ChineseLocale", nullptr, "zh_CN.UTF-8", "snow with a rain", "雨夹雪"},
    {"ChineseUnderThePlainCLocale", "zh_CN", nullptr, "rub", "卢布"},
    {"JapaneseLocale", nullptr, "ja_JP.UTF-8", "thunderstorm with hail", "ひょうを伴う雷雨"},
    {"FirstListedLanguageWithACatalog", "nl:ja:de", "C.UTF-8", "Overcast", "曇天"},
};

void PrintTo(const LanguageCase &c, std::ostream *out) { *out << c.name; }

class LanguageCatalogs : public testing::TestWithParam<LanguageCase> {};

TEST_P(LanguageCatalogs, GiveTheLanguagesWord) {
    StartAs(GetParam().language, GetParam().locale);
    EXPECT_EQ(Translated(GetParam().english), GetParam().translated);
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageCatalogs, testing::ValuesIn(kLanguageCases),
                         [](const testing::TestParamInfo<LanguageCase> &info) { return info.param.name; });

struct EnglishCase {
    const char *name;
    const char *language; // LANGUAGE, or nullptr
    const char *locale;   // LC_ALL, or nullptr
};

// Where nobody asked for a language, or for one without a catalog.
const EnglishCase kEnglishCases[] = {
    {"NoLocaleAtAll", nullptr, nullptr},
    {"PlainC", nullptr, "C"},
    {"Posix", nullptr, "POSIX"},
    {"CUtf8", nullptr, "C.UTF-8"},
    {"EnglishLocale", nullptr, "en_US.UTF-8"}, // installed or not
    {"LanguageWithoutACatalog", "nl", "C.UTF-8"},
    {"LocaleWithoutACatalog", nullptr, "nl_NL.UTF-8"}, // installed or not
};

void PrintTo(const EnglishCase &c, std::ostream *out) { *out << c.name; }

class EnglishCatalog : public testing::TestWithParam<EnglishCase> {};

// sixcast's own defaults that read as typos come out as a person expects;
// its other words have no entry, so the module keeps them.
TEST_P(EnglishCatalog, CorrectsTheModulesDefaults) {
    StartAs(GetParam().language, GetParam().locale);
    EXPECT_EQ(Translated("nord"), "north");
    EXPECT_EQ(Translated("snow with a rain"), "snow with rain");
    EXPECT_EQ(Translated("south-west"), "(none)");
    EXPECT_EQ(Translated("rub"), "(none)");
}

INSTANTIATE_TEST_SUITE_P(Locales, EnglishCatalog, testing::ValuesIn(kEnglishCases),
                         [](const testing::TestParamInfo<EnglishCase> &info) { return info.param.name; });

TEST(EnglishCatalog, LanguageCAsksForNoTranslation) {
    StartAs("C", "C.UTF-8");
    EXPECT_EQ(Translated("nord"), "(none)");
}

TEST(HostText, TheHostsOwnMessagesInRussian) {
    StartAs("ru", "C.UTF-8");
    EXPECT_STREQ(HostText("no data in the reply"), "в ответе нет данных");
    const char *unknown = "a message the catalog lacks";
    EXPECT_EQ(HostText(unknown), unknown);
    const char *empty = "";
    EXPECT_EQ(HostText(empty), empty); // never the catalog's header
}

// The cycle's texts that name a time keep their number in the translation;
// a text that only looks like one stays as it is.
TEST(ShownError, TimedDownloadErrorsInRussian) {
    StartAs("ru", "C.UTF-8");
    const std::pair<const char *, const char *> cases[] = {
        {"no byte from the server for 60 s", "сервер не прислал ни байта за 60 с"},
        {"the download took longer than 0.3 s", "загрузка длилась дольше 0.3 с"},
        {"Connection time out", "Время ожидания истекло"},
        {"no byte from the server for  s", "no byte from the server for  s"},
        {"no byte from the server for 6 0 s", "no byte from the server for 6 0 s"},
        {"the download took longer than 120 seconds", "the download took longer than 120 seconds"},
    };
    for (const auto &[shown, expected] : cases)
        EXPECT_EQ(ShownError(shown), expected) << shown;
}

struct UntranslatedCase {
    const char *name;
    const char *text;
    uint32_t size;
};

const UntranslatedCase kUntranslatedCases[] = {
    {"UnknownText", "Tornado", 64},
    {"EmptyTextIsNotTheCatalogHeader", "", 128},
    {"DifferentCase", "RUB", 8},
    {"SizeZero", "rub", 0},
    {"NoRoomForOneCharacter", "rub", 2}, // "р" is two bytes plus the terminator
};

void PrintTo(const UntranslatedCase &c, std::ostream *out) { *out << c.name; }

class Untranslated : public testing::TestWithParam<UntranslatedCase> {};

// Slot 0 returns 0 and leaves the buffer as it was.
TEST_P(Untranslated, LeavesTheBuffer) {
    StartAs("ru", "C.UTF-8");
    Buffer out(GetParam().size);
    EXPECT_EQ(TranslateText(GetParam().text, out.bytes, out.size), 0u);
    EXPECT_TRUE(out.untouchedFrom(0));
}

INSTANTIATE_TEST_SUITE_P(Texts, Untranslated, testing::ValuesIn(kUntranslatedCases),
                         [](const testing::TestParamInfo<UntranslatedCase> &info) { return info.param.name; });

struct CutCase {
    uint32_t size;
    const char *expected;
};

// "Мокрый снег": Cyrillic letters are two bytes each.
const CutCase kCutCases[] = {
    {3, "М"}, {4, "М"}, {5, "Мо"}, {12, "Мокры"}, {13, "Мокрый"}, {14, "Мокрый "}, {21, "Мокрый сне"},
    {22, "Мокрый снег"}, {23, "Мокрый снег"},
};

void PrintTo(const CutCase &c, std::ostream *out) { *out << "size " << c.size; }

class CutTranslation : public testing::TestWithParam<CutCase> {};

TEST_P(CutTranslation, EndsOnACharacterWithinTheSize) {
    StartAs("ru", "C.UTF-8");
    Buffer out(GetParam().size);
    ASSERT_NE(TranslateText("Sleet", out.bytes, out.size), 0u);
    EXPECT_STREQ(out.bytes, GetParam().expected);
    EXPECT_TRUE(out.untouchedFrom(GetParam().size));
}

INSTANTIATE_TEST_SUITE_P(Sizes, CutTranslation, testing::ValuesIn(kCutCases),
                         [](const testing::TestParamInfo<CutCase> &info) {
                             return "Size" + std::to_string(info.param.size);
                         });

struct PrefixCase {
    const char *name;
    const char *text;
    std::size_t limit;
    std::size_t expected;
};

const PrefixCase kPrefixCases[] = {
    {"AsciiCut", "abcdef", 3, 3},
    {"WholeTextShorterThanLimit", "ab", 5, 2},
    {"WholeTextExactlyTheLimit", "\xC3\xA9", 2, 2},
    {"TwoByteCutInside", "a\xC3\xA9", 2, 1},
    {"ThreeByteCutAfterOne", "a\xE2\x82\xAC", 2, 1},
    {"ThreeByteCutAfterTwo", "a\xE2\x82\xAC", 3, 1},
    {"FourByteCutAfterThree", "a\xF0\x9F\x98\x80", 4, 1},
    {"FourByteWhole", "a\xF0\x9F\x98\x80z", 5, 5},
    {"LimitZero", "abc", 0, 0},
};

void PrintTo(const PrefixCase &c, std::ostream *out) { *out << c.name; }

class Utf8Cut : public testing::TestWithParam<PrefixCase> {};

TEST_P(Utf8Cut, KeepsWholeCharacters) {
    EXPECT_EQ(Utf8Prefix(GetParam().text, GetParam().limit), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, Utf8Cut, testing::ValuesIn(kPrefixCases),
                         [](const testing::TestParamInfo<PrefixCase> &info) { return info.param.name; });

// A key a module built from a translation names its original again.
TEST(UntranslatedText, GivesTheOriginalOfWhatSlot0HandedOut) {
    StartAs("ru", "C.UTF-8");
    ASSERT_EQ(Translated("Japanese Yen"), "Японская иена");
    EXPECT_EQ(UntranslatedText("Японская иена"), "Japanese Yen");
    EXPECT_EQ(UntranslatedText("100 Японская иена"), "100 Japanese Yen") << "ratefeed's nominal first";
    EXPECT_EQ(UntranslatedText("Японская"), "Японская") << "a part is not a translation";
    EXPECT_EQ(UntranslatedText("Нечто"), "Нечто") << "no translation of anything";
    EXPECT_EQ(UntranslatedText(""), "");
}

} // namespace
