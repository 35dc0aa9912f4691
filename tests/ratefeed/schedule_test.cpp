// Update's hourly schedule on a clock the test sets, against the loopback
// server: below, at and past the hour, across the counter's wrap, and a
// download that cannot get its temporary file.
#include <string>

#include <gtest/gtest.h>

#include "ecshttp.h"
#include "fake_clock.h"
#include "loopback_server.h"
#include "rates_module.h"
#include "ratefeed.h"
#include "test_host.h"

namespace {

using testhost::Fields;

constexpr uint32_t kHour = 3600000;

std::string Rates(const std::string &rate) {
    return "<ValCurs><Valute><CharCode>USD</CharCode><Nominal>1</Nominal><Name>US Dollar</Name><Value>" + rate +
           "</Value></Valute></ValCurs>";
}

class RatesSchedule : public testing::Test {
  protected:
    void SetUp() override {
        testhost::Host::instance().reset();
        ratefeed::InitModule(testhost::Host::instance().services());
    }
    void TearDown() override {
        ratefeed::Done(&instance);
        testhost::Host::instance().reset();
        ratefeed::InitModule(nullptr);
    }

    void Start(uint32_t clock) {
        fakeclock::Set(clock);
        testhost::FieldList settings;
        settings.set("cbr.list", "USD");
        ASSERT_EQ(ratefeed::Init(settings.handle(), &instance), INIT_READY);
    }

    uint32_t UpdateAt(uint32_t clock) {
        fakeclock::Set(clock);
        return ratefeed::Update(&instance, cancel.handle(), host.c_str());
    }

    Fields Result() {
        testhost::FieldList output;
        EXPECT_EQ(ratefeed::GetResult(&instance, output.handle()), 0u);
        return output.fields();
    }

    loopback::Server server{std::vector<loopback::Script>{
        {loopback::Step::send(loopback::response(200, "OK", Rates("70,1")))},
        {loopback::Step::send(loopback::response(200, "OK", Rates("70,2")))},
        {loopback::Step::send(loopback::response(200, "OK", Rates("70,3")))}}};
    std::string host = "127.0.0.1:" + std::to_string(server.port());
    testhost::EventSem cancel;
    RateInstance instance{};
};

TEST_F(RatesSchedule, DownloadsAtOnceThenOnceAnHour) {
    Start(50000);
    EXPECT_EQ(UpdateAt(50000), 1u);
    EXPECT_EQ(Result(), (Fields{{"US Dollar", "USD 70,1 rub"}}));
    EXPECT_EQ(UpdateAt(50000 + kHour - 1), 0u);
    EXPECT_EQ(server.connections(), 1);
    EXPECT_EQ(UpdateAt(50000 + kHour), 1u);
    EXPECT_EQ(UpdateAt(50000 + 2 * kHour - 1), 0u);
    EXPECT_EQ(UpdateAt(50000 + 3 * kHour), 1u);
    EXPECT_EQ(server.connections(), 3);
    EXPECT_EQ(Result(), (Fields{{"US Dollar", "USD 70,3 rub"}}));
}

TEST_F(RatesSchedule, KeepsTheHourAcrossTheCountersWrap) {
    const uint32_t start = 0xFFFFFFFFu - 1000;
    Start(start);
    EXPECT_EQ(UpdateAt(start), 1u);
    EXPECT_EQ(UpdateAt(start + kHour - 1), 0u); // wrapped past 0, still within the hour
    EXPECT_EQ(UpdateAt(start + kHour), 1u);
    EXPECT_EQ(server.connections(), 2);
}

// Without a temporary file the result stays and the next try waits an hour.
TEST_F(RatesSchedule, NoTempFileKeepsResult) {
    Start(50000);
    ASSERT_EQ(UpdateAt(50000), 1u);
    testhost::Host::instance().giveTempNames = false;
    EXPECT_EQ(UpdateAt(50000 + kHour), 0u);
    EXPECT_EQ(Result(), (Fields{{"US Dollar", "USD 70,1 rub"}}));
    EXPECT_EQ(server.connections(), 1);

    testhost::Host::instance().giveTempNames = true;
    EXPECT_EQ(UpdateAt(50000 + 2 * kHour - 1), 0u); // the failed try counts as the hour's download
    EXPECT_EQ(UpdateAt(50000 + 2 * kHour), 1u);
    EXPECT_EQ(Result(), (Fields{{"US Dollar", "USD 70,2 rub"}}));
}

// The failure is named beside the rates of the last document.
TEST_F(RatesSchedule, AFileThatCannotBeCreatedIsNamedAndKeepsTheRates) {
    Start(50000);
    ASSERT_EQ(UpdateAt(50000), 1u);
    testhost::Host::instance().tempNameOverride = testhost::Host::instance().tempDir() + "/missing/rates.tmp";
    EXPECT_EQ(UpdateAt(50000 + kHour), 1u);
    EXPECT_EQ(Result(), (Fields{{"US Dollar", "USD 70,1 rub"},
                                {"ERROR", "cannot create the temporary file: No such file or directory"}}));
    EXPECT_EQ(server.connections(), 1);
}

} // namespace
