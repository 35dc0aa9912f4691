// obsfeed.so as a host sees it: what it exports, what it announces, and a
// whole download from the loopback server with OBSFEED_HOST pointing there.
#include <elf.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fake_clock.h"
#include "loopback_server.h"
#include "plugin.h"
#include "test_host.h"

namespace {

using testhost::Fields;
using testhost::FieldList;

// In milliseconds, the unit of the test clock.
constexpr uint32_t kHour = 3600000;

// The names a shared object defines in its dynamic symbol table, without
// the markers that the address sanitizer adds beside exported data.
std::set<std::string> ExportedNames(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::string elf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::set<std::string> names;
    Elf64_Ehdr header;
    // A missing file reads as empty and also ends here. The empty set then fails the comparison in
    // the export test.
    if (elf.size() < sizeof header)
        return names;
    std::memcpy(&header, elf.data(), sizeof header);
    // The structures below are the 64-bit ones, so another class or another size of section header
    // cannot be read with them, and the table of headers has to lie within the file.
    if (header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_shentsize != sizeof(Elf64_Shdr) ||
        header.e_shoff + uint64_t{header.e_shnum} * sizeof(Elf64_Shdr) > elf.size())
        return names;
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    std::memcpy(sections.data(), elf.data() + header.e_shoff, header.e_shnum * sizeof(Elf64_Shdr));
    for (const Elf64_Shdr &table : sections) {
        if (table.sh_type != SHT_DYNSYM || table.sh_link >= sections.size())
            continue;
        // For a symbol table, sh_link is the index of the section that holds its names.
        const Elf64_Shdr &strings = sections[table.sh_link];
        if (table.sh_offset + table.sh_size > elf.size() || strings.sh_offset + strings.sh_size > elf.size())
            continue;
        for (uint64_t at = 0; at + sizeof(Elf64_Sym) <= table.sh_size; at += sizeof(Elf64_Sym)) {
            Elf64_Sym symbol;
            std::memcpy(&symbol, elf.data() + table.sh_offset + at, sizeof symbol);
            // Undefined symbols are what the object imports and local ones are invisible to a
            // host, so neither counts as an export. A name that would start beyond the string
            // table is passed over.
            if (symbol.st_shndx == SHN_UNDEF || ELF64_ST_BIND(symbol.st_info) == STB_LOCAL ||
                symbol.st_name >= strings.sh_size)
                continue;
            const char *name = elf.data() + strings.sh_offset + symbol.st_name;
            // The length is limited to what remains of the table, in case the last name has no end
            // mark.
            std::string text(name, strnlen(name, strings.sh_size - symbol.st_name));
            if (text.rfind("__odr_asan", 0) != 0)
                names.insert(text);
        }
    }
    return names;
}

// OBSFEED_HOST pointing at a loopback server, for one test.
struct HostOverride : testhost::HostOverride {
    explicit HostOverride(uint16_t port) : testhost::HostOverride("OBSFEED_HOST", port) {}
};

class ObsfeedModule : public testing::Test {
  protected:
    // A fatal failure here keeps the test body from running, so the tests can use the module's
    // functions without checking that it was loaded.
    void SetUp() override {
        ASSERT_TRUE(module.ok()) << module.error();
        ASSERT_NE(module.GetInfo, nullptr);
        // Rounds the size up to whole 8-byte words: 40 bytes give (40 + 7) / 8 = 5. The words also
        // give the block the alignment of a uint64_t. The fill is not zero, so Init has to set
        // whatever the plug-in reads later.
        block.assign((module.GetInfo()->instanceSize + 7) / 8, 0xABABABABABABABABu);
    }
    void* instance() { return block.data(); }

    // Init for station, Update, GetResult in the given unit, Done.
    Fields Download(const std::string &station, const DisplayPrefs &prefs) {
        // Goes through an instance's whole life, so it can be called again on the same block.
        // Update has to return 1, which means that it went to the server. The checks are EXPECT
        // because ASSERT cannot be used in a function that returns a value; the steps after a
        // failed one still run.
        FieldList settings;
        settings.set("ICAO", station);
        EXPECT_EQ(module.Init(settings.handle(), instance()), 0u);
        EXPECT_EQ(module.Update(instance(), cancel.handle()), 1u);
        FieldList output;
        EXPECT_EQ(module.GetResult(instance(), &prefs, output.handle()), 0u);
        module.Done(instance());
        return output.fields();
    }

    testhost::Module module{testhost::pluginPath("obsfeed")};
    std::vector<uint64_t> block; // the instance, as a host would allocate it
    testhost::EventSem cancel;
};

// Compares three views of the same exports: the functions looked up by name, the symbol table of
// the file, and the table ModuleExports. InitModule and DoneModule must be absent from the module.
TEST_F(ObsfeedModule, ExportsOnlyTheContract) {
    EXPECT_EQ(module.InitModule, nullptr);
    EXPECT_EQ(module.DoneModule, nullptr);
    EXPECT_EQ(ExportedNames(testhost::pluginPath("obsfeed")),
              (std::set<std::string>{"GetInfo", "Init", "Done", "Store", "GetResult", "Update", "ModuleExports"}));

    ASSERT_NE(module.exports, nullptr);
    EXPECT_STREQ(module.exports->description, "@#Morvane:0.1.1#@ weather plugin");
    const char *names[] = {"GetInfo", "Init", "Done", "Store", "GetResult", "Update"};
    // Has to hold before the loop, which reads six entries.
    ASSERT_EQ(module.exports->count, 6u);
    for (uint32_t i = 0; i < 6; ++i) {
        const ModuleOrdinal &entry = module.exports->entries[i];
        // The ordinals run without a gap from 12 for GetInfo to 17 for Update, in the order of the
        // names above.
        EXPECT_EQ(entry.ordinal, 12 + i);
        EXPECT_STREQ(entry.name, names[i]);
        // The entry has to point to the very function that a lookup by name returns.
        EXPECT_EQ(reinterpret_cast<void *>(entry.proc), module.symbol(names[i])) << names[i];
    }
}

TEST_F(ObsfeedModule, AnnouncesItself) {
    const PluginInfo *info = module.GetInfo();
    EXPECT_STREQ(info->shortName, "metar");
    EXPECT_EQ(info->instanceSize, 40u);
    EXPECT_STREQ(info->title, "METAR");
    EXPECT_STREQ(info->home, "http://www.weather.gov/");
    EXPECT_STREQ(info->description,
                 "Internet Weather Source. National Weather Service.\n"
                 "Current and recent METAR reports from around the world are available from the NWS.");
}

TEST_F(ObsfeedModule, DownloadsAndReportsTheStation) {
    loopback::Server server{loopback::Script{
        loopback::Step::send(loopback::response(200, "OK", loopback::fixture("obsfeed/KDEN.TXT")))}};
    HostOverride host(server.port());

    // The station is given in small letters, while the request checked below asks for KDEN.TXT, so
    // the plug-in raises it to capitals itself. The three temperatures come last, in the unit the
    // preferences ask for.
    EXPECT_EQ(Download("kden", {0, DISPLAY_CELSIUS, "C"}),
              (Fields{{"Updated", "Dec 21, 2025 - 06:53 PM EST "}, // the blank before "/" belongs to it
                      {"Wind", "from the SSW (200 degrees) at 9 MPH (8 KT)"},
                      {"Visibility", "10 mile(s)"},
                      {"Sky conditions", "mostly cloudy"},
                      {"Relative Humidity", "50%"},
                      {"Pressure (altimeter)", "30.12 in. Hg (1020 hPa)"},
                      {"Windchill", "-7C"},
                      {"Dew Point", "-11C"},
                      {"Temperature", "-2C"}}));

    std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::string &request = requests[0];
    // Searching backwards from position 0 can match only at the start, so this checks the request
    // line itself.
    EXPECT_EQ(request.rfind("GET /pub/data/observations/metar/decoded/KDEN.TXT HTTP/1.1\r\n", 0), 0u) << request;
    for (const char *header : {"User-Agent: eComStation\r\n", "Accept: text/plain, text/html\r\n",
                               "Connection: close\r\n"})
        EXPECT_NE(request.find(header), std::string::npos) << header << " missing in\n" << request;
}

// A captive portal's page served with 200 after a good report is no report:
// the instance shows nothing, so the host keeps the last values as stale.
TEST_F(ObsfeedModule, APageThatIsNoReportShowsNothing) {
    const std::string portal = "<html><head><title>Hotel WiFi</title></head>\n<body>\nPlease log in: here\n</body></html>\n";
    // One script for each connection: the first gets the report, the second the portal's page.
    loopback::Server server{std::vector<loopback::Script>{
        {loopback::Step::send(loopback::response(200, "OK", loopback::fixture("obsfeed/KDEN.TXT")))},
        {loopback::Step::send(loopback::response(200, "OK", portal))}}};
    HostOverride host(server.port());
    FieldList settings;
    settings.set("ICAO", "KDEN");
    // Set before Init, so that the time to the next download counts from a known value.
    fakeclock::Set(1000);
    ASSERT_EQ(module.Init(settings.handle(), instance()), 0u);
    DisplayPrefs prefs = {0, DISPLAY_CELSIUS, "C"};
    ASSERT_EQ(module.Update(instance(), cancel.handle()), 1u);
    FieldList first;
    ASSERT_EQ(module.GetResult(instance(), &prefs, first.handle()), 0u);
    EXPECT_EQ(first.fields().front().first, "Updated");
    // A full hour after the first download the next one is due; any earlier, Update would not ask
    // the server and the first report would remain.
    fakeclock::Set(1000 + kHour);
    // Returns 1 although the page is useless: the result says that a download took place, not that
    // it held a report. The empty field list from GetResult is what shows the difference.
    ASSERT_EQ(module.Update(instance(), cancel.handle()), 1u);
    FieldList second;
    EXPECT_EQ(module.GetResult(instance(), &prefs, second.handle()), 0u);
    EXPECT_EQ(second.fields(), Fields{});
    EXPECT_EQ(server.connections(), 2);
    module.Done(instance());
}

// Also proves that the plug-in reads the test's clock: with libos2's own
// clock the second Update would download at once.
TEST_F(ObsfeedModule, DownloadsHourlyOnTheHostsClock) {
    loopback::Server server{loopback::Script{
        loopback::Step::send(loopback::response(200, "OK", loopback::fixture("obsfeed/KDEN.TXT")))}};
    HostOverride host(server.port());
    FieldList settings;
    settings.set("ICAO", "KDEN");
    // A start other than 0 makes the test depend on the time elapsed, not on the clock's absolute
    // value. The first Update downloads at once, at 7000. At 7000 + 3600000 - 1 = 3606999 nothing
    // is due and the count of connections stays at 1; at 3607000 the next download starts.
    fakeclock::Set(7000);
    ASSERT_EQ(module.Init(settings.handle(), instance()), 0u);

    EXPECT_EQ(module.Update(instance(), cancel.handle()), 1u);
    fakeclock::Set(7000 + kHour - 1);
    EXPECT_EQ(module.Update(instance(), cancel.handle()), 0u);
    EXPECT_EQ(server.connections(), 1);
    fakeclock::Set(7000 + kHour);
    EXPECT_EQ(module.Update(instance(), cancel.handle()), 1u);
    EXPECT_EQ(server.connections(), 2);

    // Store hands back the settings, not the report, so after two downloads the station is still
    // the one field.
    FieldList stored;
    EXPECT_EQ(module.Store(instance(), stored.handle()), 0u);
    EXPECT_EQ(stored.fields(), (Fields{{"ICAO", "KDEN"}}));
    module.Done(instance());
}

// The report padded with one long line to exactly size bytes.
std::string ReportOfSize(std::size_t size) {
    // The added line is the label of 9 bytes, the filler and a line end. For 4095 bytes and the
    // fixture's 460 that makes 4095 - 460 - 9 - 1 = 3625 times "x". When there is no room for at
    // least one "x" the report comes back unpadded, which is why the callers check the size first.
    std::string report = loopback::fixture("obsfeed/KDEN.TXT");
    const std::string label = "Remarks: ";
    if (report.size() + label.size() + 1 < size)
        report += label + std::string(size - report.size() - label.size() - 1, 'x') + "\n";
    return report;
}

TEST_F(ObsfeedModule, ReadsAReportThatFillsTheBuffer) {
    // The longest report that still fits; the next test shows that one byte more does not.
    std::string report = ReportOfSize(4095);
    ASSERT_EQ(report.size(), 4095u);
    loopback::Server server{loopback::Script{loopback::Step::send(loopback::response(200, "OK", report))}};
    HostOverride host(server.port());

    Fields result = Download("KDEN", {0, 0, "F"});
    // The nine fields of the plain report and the remarks. These stand at index 6, after the
    // pressure, although their line is the last of the report: the windchill, dew point and
    // temperature are put at the end.
    ASSERT_EQ(result.size(), 10u);
    EXPECT_EQ(result[6].first, "Remarks");
    // The 10 bytes are the label "Remarks: " and the line end, so the 3625 bytes of filler have to
    // arrive uncut.
    EXPECT_EQ(result[6].second.size(), 4095u - 460 - 10);
    EXPECT_EQ(result.back(), (std::pair<std::string, std::string>{"Temperature", "28F"}));
}

TEST_F(ObsfeedModule, ReportTooLongForTheBufferLeavesNoResult) {
    // One byte over the limit and far over it. Each pass has its own server and its own override.
    // Download still expects Update to return 1 and GetResult to return 0, so a report that is too
    // long shows up as an empty list of fields, not as an error code or a shortened report.
    for (std::size_t size : {std::size_t{4096}, std::size_t{6000}}) {
        std::string report = ReportOfSize(size);
        ASSERT_EQ(report.size(), size);
        loopback::Server server{loopback::Script{loopback::Step::send(loopback::response(200, "OK", report))}};
        HostOverride host(server.port());
        EXPECT_EQ(Download("KDEN", {0, DISPLAY_CELSIUS, "C"}), Fields{}) << size << " bytes";
    }
}

} // namespace
