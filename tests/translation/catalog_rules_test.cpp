// Each po/LANG.po as a translator leaves it, read with libgettextpo and
// held to what msgfmt --check does not look at: the bytes a module keeps for
// a word, the directives and the leading punctuation a message is glued
// by, and translations that two texts share only where the host may take
// either for the other (template keys and {icon} read translations back).
#include <cstdio>
#include <cstdlib>
#include <map>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gettext-po.h>
#include <gtest/gtest.h>
#include <strings.h>

#include "icons.h"
#include "loopback_server.h"
#include "wind_direction.h"

// libgettextpo's unfreed comments are passed over by the test support's
// leak suppressions (tests/support/leak_suppressions.cpp).

namespace {

struct Entry {
    std::string msgid;
    std::string msgstr;
    std::string comments; // the extracted comments ("#.")
    bool fuzzy = false;
};

struct Catalog {
    std::vector<Entry> entries;        // in file order, without the header
    std::vector<std::string> problems; // the errors reading reported
};

// libgettextpo's handlers take no context: the catalog being read.
std::vector<std::string> *gProblems = nullptr;

std::string Where(const char *filename, std::size_t lineno) {
    if (filename == nullptr)
        return "";
    std::string where = filename;
    if (lineno != static_cast<std::size_t>(-1))
        where += ":" + std::to_string(lineno);
    return where + ": ";
}

void Report(int severity, po_message_t, const char *filename, std::size_t lineno, std::size_t, int,
            const char *text) {
    std::string line = Where(filename, lineno) + text;
    if (severity == PO_SEVERITY_FATAL_ERROR) {
        std::fprintf(stderr, "%s\n", line.c_str());
        std::abort(); // the library must not get control back
    }
    if (severity == PO_SEVERITY_ERROR && gProblems != nullptr)
        gProblems->push_back(line);
}

void Report2(int severity, po_message_t first, const char *filename1, std::size_t lineno1, std::size_t column1,
             int multiline1, const char *text1, po_message_t, const char *filename2, std::size_t lineno2,
             std::size_t, int, const char *text2) {
    std::string second = Where(filename2, lineno2) + text2;
    std::string both = std::string(text1) + " " + second;
    Report(severity, first, filename1, lineno1, column1, multiline1, both.c_str());
}

Catalog ReadCatalog(const std::string &path) {
    Catalog catalog;
    gProblems = &catalog.problems;
    const po_xerror_handler handler{Report, Report2};
    po_file_t file = po_file_read(path.c_str(), &handler);
    if (file == nullptr) {
        catalog.problems.push_back(path + ": not read");
        gProblems = nullptr;
        return catalog;
    }
    po_message_iterator_t messages = po_message_iterator(file, nullptr);
    while (po_message_t message = po_next_message(messages)) {
        if (po_message_is_obsolete(message) || *po_message_msgid(message) == '\0')
            continue;
        catalog.entries.push_back({po_message_msgid(message), po_message_msgstr(message),
                                   po_message_extracted_comments(message), po_message_is_fuzzy(message) != 0});
    }
    po_message_iterator_free(messages);
    po_file_free(file);
    gProblems = nullptr;
    return catalog;
}

// A rule's finding: the text whose translation breaks it, and how.
struct Problem {
    std::string msgid;
    std::string why;
};

std::ostream &operator<<(std::ostream &out, const std::vector<Problem> &problems) {
    for (const Problem &problem : problems)
        out << "\n  \"" << problem.msgid << "\": " << problem.why;
    return out;
}

std::vector<std::string> MsgidsOf(const std::vector<Problem> &problems) {
    std::vector<std::string> msgids;
    for (const Problem &problem : problems)
        msgids.push_back(problem.msgid);
    return msgids;
}

// The translated entries of a catalog, by msgid.
std::map<std::string, std::string> Translations(const Catalog &catalog) {
    std::map<std::string, std::string> translations;
    for (const Entry &entry : catalog.entries) {
        if (!entry.msgstr.empty() && !entry.fuzzy)
            translations[entry.msgid] = entry.msgstr;
    }
    return translations;
}

// The number in the first match of pattern's group 1, or 0.
std::size_t NumberIn(const std::string &text, const std::regex &pattern) {
    std::smatch match;
    return std::regex_search(text, match, pattern) ? std::stoul(match[1].str()) : 0;
}

// Rooms that the template's comments do not state: sixcast puts a unit
// behind its value only when both fit (forecast_reader.cpp).
struct UnitRoom {
    const char *msgid;
    std::size_t bytes;
};

const UnitRoom kSixcastUnitRooms[] = {
    {"m/sec", 11}, // behind a speed of two digits, 13 bytes in all
    {"mm Hg", 19}, // behind a pressure of three digits, 22 bytes in all
};

// The wind as sixcast writes it, with a speed of two digits.
std::string SixcastWind(const std::string &direction, const std::string &unit) {
    return direction + ", 12 " + unit;
}

// Each translation within the bytes its module keeps: the template's "at
// most N bytes", the units above, and the Wind field that holds direction,
// comma, speed and unit.
std::vector<Problem> RoomProblems(const Catalog &templ, const Catalog &catalog) {
    static const std::regex kAtMost("at most ([0-9]+) bytes");
    static const std::regex kWindField("Wind field holds ([0-9]+) bytes");
    std::map<std::string, std::string> translations = Translations(catalog);
    std::vector<Problem> problems;
    auto check = [&](const std::string &msgid, const std::string &text, std::size_t room) {
        if (text.size() > room)
            problems.push_back({msgid, "\"" + text + "\" is " + std::to_string(text.size()) +
                                           " bytes, the room holds " + std::to_string(room)});
    };
    for (const Entry &entry : templ.entries) {
        auto translated = translations.find(entry.msgid);
        if (translated == translations.end())
            continue;
        if (std::size_t room = NumberIn(entry.comments, kAtMost))
            check(entry.msgid, translated->second, room);
        for (const UnitRoom &unit : kSixcastUnitRooms) {
            if (entry.msgid == unit.msgid)
                check(entry.msgid, translated->second, unit.bytes);
        }
        std::size_t wind = NumberIn(entry.comments, kWindField);
        auto speedUnit = translations.find("m/sec");
        for (const char *direction : kWindDirectionWords) {
            if (wind != 0 && entry.msgid == direction && speedUnit != translations.end())
                check(entry.msgid, SixcastWind(translated->second, speedUnit->second), wind);
        }
    }
    return problems;
}

// printf's directives and the host's {KEY} placeholders, in order.
std::vector<std::string> Directives(const std::string &text) {
    static const std::regex kDirective(R"(%[-+ #0]*[0-9]*(\.[0-9]+)?(hh|h|ll|l|j|z|t|L)?[diouxXeEfFgGcsp%]|\{[^{}]*\})");
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), kDirective); it != std::sregex_iterator(); ++it)
        found.push_back(it->str());
    return found;
}

std::string Joined(const std::vector<std::string> &parts) {
    std::string text;
    for (const std::string &part : parts)
        text += (text.empty() ? "" : " ") + part;
    return text.empty() ? "none" : text;
}

// The same directives in the same order, whatever the entry's flags say.
std::vector<Problem> DirectiveProblems(const Catalog &catalog) {
    std::vector<Problem> problems;
    for (const auto &[msgid, msgstr] : Translations(catalog)) {
        std::vector<std::string> wanted = Directives(msgid);
        std::vector<std::string> given = Directives(msgstr);
        if (wanted != given)
            problems.push_back({msgid, "has " + Joined(given) + " for " + Joined(wanted)});
    }
    return problems;
}

// The blanks and marks a message starts with, which glue it to the text
// before it (": is a directory" follows a path).
std::string LeadingGlue(const std::string &text) {
    return text.substr(0, text.find_first_not_of(" :;,.()"));
}

std::vector<Problem> GlueProblems(const Catalog &catalog) {
    std::vector<Problem> problems;
    for (const auto &[msgid, msgstr] : Translations(catalog)) {
        if (LeadingGlue(msgstr) != LeadingGlue(msgid))
            problems.push_back({msgid, "starts \"" + LeadingGlue(msgstr) + "\", not \"" + LeadingGlue(msgid) + "\""});
    }
    return problems;
}

// Two texts may share a translation when they differ only in case or
// name one weather (a shown word leads back to either of them).
bool MayShare(const std::string &a, const std::string &b) {
    if (a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0)
        return true;
    Weather weather = WeatherOf(a);
    return weather != Weather::Unknown && weather == WeatherOf(b);
}

std::vector<Problem> SharingProblems(const Catalog &catalog) {
    std::map<std::string, std::vector<std::string>> byTranslation;
    for (const auto &[msgid, msgstr] : Translations(catalog))
        byTranslation[msgstr].push_back(msgid);
    std::vector<Problem> problems;
    for (const auto &[msgstr, msgids] : byTranslation) {
        for (std::size_t i = 0; i < msgids.size(); ++i) {
            for (std::size_t j = i + 1; j < msgids.size(); ++j) {
                if (!MayShare(msgids[i], msgids[j]))
                    problems.push_back({msgids[i], "shares \"" + msgstr + "\" with \"" + msgids[j] + "\""});
            }
        }
    }
    return problems;
}

std::string PoPath(const std::string &language) {
    return std::string(PO_DIR) + "/" + language + ".po";
}

const Catalog &Template() {
    static const Catalog templ = ReadCatalog(std::string(PO_DIR) + "/infohost.pot");
    return templ;
}

std::vector<std::string> Languages() {
    std::vector<std::string> languages;
    std::stringstream list(CATALOG_LANGUAGES);
    for (std::string language; std::getline(list, language, ',');)
        languages.push_back(language);
    return languages;
}

class LanguageCatalog : public testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        catalog_ = ReadCatalog(PoPath(GetParam()));
        ASSERT_TRUE(catalog_.problems.empty()) << Joined(catalog_.problems);
        ASSERT_FALSE(catalog_.entries.empty()) << PoPath(GetParam());
    }
    Catalog catalog_;
};

TEST_P(LanguageCatalog, FitsTheModulesRooms) {
    std::vector<Problem> problems = RoomProblems(Template(), catalog_);
    EXPECT_TRUE(problems.empty()) << problems;
}

TEST_P(LanguageCatalog, KeepsTheDirectives) {
    std::vector<Problem> problems = DirectiveProblems(catalog_);
    EXPECT_TRUE(problems.empty()) << problems;
}

TEST_P(LanguageCatalog, KeepsTheLeadingGlue) {
    std::vector<Problem> problems = GlueProblems(catalog_);
    EXPECT_TRUE(problems.empty()) << problems;
}

TEST_P(LanguageCatalog, SharesATranslationOnlyWhereTheHostMayTakeEither) {
    std::vector<Problem> problems = SharingProblems(catalog_);
    EXPECT_TRUE(problems.empty()) << problems;
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageCatalog, testing::ValuesIn(Languages()),
                         [](const testing::TestParamInfo<std::string> &info) { return info.param; });

// The rules against a catalog that breaks each of them once.
class FaultyCatalog : public testing::Test {
  protected:
    Catalog templ_ = ReadCatalog(loopback::fixturePath("translation/faulty.pot"));
    Catalog catalog_ = ReadCatalog(loopback::fixturePath("translation/faulty.po"));
};

TEST_F(FaultyCatalog, EachRuleNamesItsText) {
    ASSERT_TRUE(templ_.problems.empty()) << Joined(templ_.problems);
    ASSERT_TRUE(catalog_.problems.empty()) << Joined(catalog_.problems);
    using Msgids = std::vector<std::string>;
    // Problems come in the order of the template, or of the msgids.
    EXPECT_EQ(MsgidsOf(RoomProblems(templ_, catalog_)), (Msgids{"south-west", "mm Hg", "rub"}))
        << RoomProblems(templ_, catalog_);
    EXPECT_EQ(MsgidsOf(DirectiveProblems(catalog_)),
              (Msgids{"template {Temperature} has no field", "the values below are %s old"}))
        << DirectiveProblems(catalog_);
    EXPECT_EQ(MsgidsOf(GlueProblems(catalog_)), (Msgids{": is a directory, not a configuration file"}))
        << GlueProblems(catalog_);
    EXPECT_EQ(MsgidsOf(SharingProblems(catalog_)), (Msgids{"Euro"})) << SharingProblems(catalog_);
}

} // namespace
