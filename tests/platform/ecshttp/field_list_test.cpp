// Field lists: what a sequence of set operations leaves in a list, and the
// reading, copying and handle rules around it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "ecshttp.h"

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// Reads a whole list through the public calls, count first and then index by index, so that tests
// can compare content and order at once. Keys beyond 127 characters and values beyond 255 would
// arrive cut.
Fields FieldsOf(uint32_t list) {
    Fields fields;
    uint32_t count = 0;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function returns
    // one. With count preset to 0, a refused handle gives a reported failure and no fields.
    EXPECT_EQ(HTTPClntReqFldCount(list, &count), 0u);
    for (uint32_t i = 0; i < count; ++i) {
        char key[128], value[256];
        EXPECT_EQ(HTTPClntReqFldGetAt(list, i, key, sizeof key, value, sizeof value), 0u);
        fields.emplace_back(key, value);
    }
    return fields;
}

// Gives each test a new, empty list. The test must not destroy list_ itself, since TearDown
// expects its own destroy to succeed.
class FieldList : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(HTTPClntReqFldCreate(&list_), 0u); }
    void TearDown() override { EXPECT_EQ(HTTPClntReqFldDestroy(list_), 0u); }
    uint32_t list_ = FIELD_LIST_NONE;
};

// One operation on a list and whether it must succeed.
struct Op {
    enum Kind { Set, SetString, Clear } kind;
    std::string text;   // Set: key; SetString: the bytes handed over (more than length may follow)
    std::string value;  // Set only
    uint32_t mode = FIELD_SET_REPLACE;
    bool accepted = true;
    // The marker is the largest value and not 0, so that 0 stays usable as a real length.
    uint32_t length = 0xFFFFFFFFu; // SetString: bytes to read; all of text when left so
};

// Builds an Op by position, so the order of the values must follow the members of Op.
Op Set(std::string key, std::string value, uint32_t mode = FIELD_SET_REPLACE, bool accepted = true) {
    return {Op::Set, std::move(key), std::move(value), mode, accepted};
}
// Here accepted comes before mode, the reverse of Set. A bool and a uint32_t convert into each
// other without an error, so swapped arguments would compile and test something else.
Op Line(std::string text, bool accepted = true, uint32_t mode = FIELD_SET_REPLACE, uint32_t length = 0xFFFFFFFFu) {
    return {Op::SetString, std::move(text), {}, mode, accepted, length};
}
Op Clear() { return {Op::Clear, {}, {}, 0, true}; }

// The operations run in order on a new list; expected is the full content afterwards, in list
// order, with keys spelled as stored.
struct SetCase {
    const char *name;
    std::vector<Op> ops;
    Fields expected;
};

// A replace changes the first match and keeps the stored spelling: Day=Mon, Day=Tue, then DAY=Sun
// leaves Day=Sun, Day=Tue. A refused operation adds nothing, so its row expects an empty list.
// Lengths count from the start of the line: 10 bytes of "Key: valueMORE TEXT" are "Key: value",
// and 3 bytes are "Key", which has no colon and is refused. The row with the zero byte gives
// std::string its size of 6, because the constructor without a size would stop at the zero and the
// "c" would never reach the call.
const SetCase kSetCases[] = {
    {"ReplaceChangesTheFieldInPlace",
     {Set("User-Agent", "a"), Set("Accept", "b"), Set("User-Agent", "c")},
     {{"User-Agent", "c"}, {"Accept", "b"}}},
    {"ReplaceMatchesKeysRegardlessOfCase",
     {Set("Content-Type", "a"), Set("content-TYPE", "b")},
     {{"Content-Type", "b"}}},
    {"ReplaceWithoutMatchAppends", {Set("A", "1"), Set("B", "2")}, {{"A", "1"}, {"B", "2"}}},
    {"AppendKeepsRepeatedKeysInOrder",
     {Set("Day", "Mon", FIELD_SET_APPEND), Set("Day", "Tue", FIELD_SET_APPEND), Set("Day", "Wed", FIELD_SET_APPEND)},
     {{"Day", "Mon"}, {"Day", "Tue"}, {"Day", "Wed"}}},
    {"ReplaceTakesTheFirstOfRepeatedKeys",
     {Set("Day", "Mon", FIELD_SET_APPEND), Set("Day", "Tue", FIELD_SET_APPEND), Set("DAY", "Sun")},
     {{"Day", "Sun"}, {"Day", "Tue"}}},
    {"EmptyValueIsAField", {Set("Empty", "")}, {{"Empty", ""}}},
    {"EmptyKeyIsAKey",
     {Set("", "x"), Set("A", "1"), Set("", "y"), Set("", "z", FIELD_SET_APPEND)},
     {{"", "y"}, {"A", "1"}, {"", "z"}}},
    {"UnknownModeIsRefused", {Set("A", "1", 2, false)}, {}},
    {"ClearEmptiesAndListStaysUsable", {Set("A", "1"), Clear(), Set("B", "2")}, {{"B", "2"}}},
    {"LineSplitsNameAndValue", {Line("Wind: from the N at 5 MPH")}, {{"Wind", "from the N at 5 MPH"}}},
    {"LineWithoutBlankAfterColon", {Line("Visibility:10 mile(s)")}, {{"Visibility", "10 mile(s)"}}},
    {"LineSkipsSpacesAndTabsAfterColon", {Line("Sky:  \t clear")}, {{"Sky", "clear"}}},
    {"LineKeepsLaterColonsInTheValue", {Line("ob: KXYZ 121753Z 12:30")}, {{"ob", "KXYZ 121753Z 12:30"}}},
    {"LineDropsItsLineEnd", {Line("Temperature: 12 C\r\n")}, {{"Temperature", "12 C"}}},
    {"LineWithEmptyValue", {Line("Remark:")}, {{"Remark", ""}}},
    {"LineWithoutColonIsRefused", {Line("Station name not available", false)}, {}},
    {"LineWithEmptyNameHasTheEmptyKey",
     {Set("", "old"), Line(": value"), Line("   : other", true, FIELD_SET_APPEND)},
     {{"", "value"}, {"", "other"}}},
    {"LineIsReadOnlyToItsLength", {Line("Key: valueMORE TEXT", true, FIELD_SET_REPLACE, 10)}, {{"Key", "value"}}},
    {"LineCutBeforeItsColonIsRefused", {Line("Key: value", false, FIELD_SET_REPLACE, 3)}, {}},
    {"LineStopsAtAZeroByte", {Line(std::string("A: b\0c", 6), true, FIELD_SET_REPLACE, 6)}, {{"A", "b"}}},
    {"LineReplacesInMode0",
     {Set("Wind", "calm"), Set("Sky", "clear"), Line("wind: N 5")},
     {{"Wind", "N 5"}, {"Sky", "clear"}}},
    {"LineAppendsInMode1",
     {Set("Wind", "calm"), Line("Wind: N 5", true, FIELD_SET_APPEND)},
     {{"Wind", "calm"}, {"Wind", "N 5"}}},
};

void PrintTo(const SetCase &c, std::ostream *out) { *out << c.name; }

// Apart from the FieldList fixture, since each row makes and destroys a list of its own in the
// test body.
class FieldListSet : public ::testing::TestWithParam<SetCase> {};

TEST_P(FieldListSet, Leaves) {
    const SetCase &c = GetParam();
    uint32_t list = FIELD_LIST_NONE;
    ASSERT_EQ(HTTPClntReqFldCreate(&list), 0u);
    for (std::size_t i = 0; i < c.ops.size(); ++i) {
        const Op &op = c.ops[i];
        uint32_t rc = 0;
        switch (op.kind) {
        case Op::Set:
            rc = HTTPClntReqFldSet(list, op.text.c_str(), op.value.c_str(), op.mode);
            break;
        case Op::SetString: {
            // The text is not terminated at length: the bytes behind it stay in place.
            uint32_t length = op.length == 0xFFFFFFFFu ? static_cast<uint32_t>(op.text.size()) : op.length;
            // data() goes with an explicit length, so a line may be cut short or hold a zero byte;
            // the Set case passes terminated strings instead.
            rc = HTTPClntReqFldSetString(list, op.text.data(), length, op.mode);
            break;
        }
        case Op::Clear:
            rc = HTTPClntReqFldClear(list);
            break;
        }
        // Only success or refusal is compared, not the code. The loop goes on after a mismatch, so
        // one run reports every operation that went wrong.
        EXPECT_EQ(rc == 0, op.accepted) << "operation " << i << " returned " << rc;
    }
    // Compared after the last operation, which also shows that a refused one left nothing behind.
    EXPECT_EQ(FieldsOf(list), c.expected);
    EXPECT_EQ(HTTPClntReqFldDestroy(list), 0u);
}

INSTANTIATE_TEST_SUITE_P(Ecshttp, FieldListSet, ::testing::ValuesIn(kSetCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The size counts the terminator: 3 leaves room for "KX" and 1 for the empty text. A cut value
// still returns 0, so the result does not tell the caller that something is missing.
TEST_F(FieldList, GetFindsFirstValueRegardlessOfCaseAndCutsToSize) {
    ASSERT_EQ(HTTPClntReqFldSet(list_, "ICAO", "KXYZ", FIELD_SET_APPEND), 0u);
    // Appended under another spelling, this is a second field; the lookups below must still give
    // the first one's value.
    ASSERT_EQ(HTTPClntReqFldSet(list_, "icao", "EDDF", FIELD_SET_APPEND), 0u);
    char buffer[16];
    EXPECT_EQ(HTTPClntReqFldGet(list_, "Icao", buffer, sizeof buffer), 0u);
    EXPECT_STREQ(buffer, "KXYZ");
    EXPECT_EQ(HTTPClntReqFldGet(list_, "ICAO", buffer, 3), 0u);
    EXPECT_STREQ(buffer, "KX");
    EXPECT_EQ(HTTPClntReqFldGet(list_, "ICAO", buffer, 1), 0u);
    EXPECT_STREQ(buffer, "");
}

TEST_F(FieldList, GetOfAbsentKeyFailsAndLeavesEmptyText) {
    ASSERT_EQ(HTTPClntReqFldSet(list_, "rp5.id", "7285", FIELD_SET_REPLACE), 0u);
    char buffer[16];
    // Eight bytes are the seven letters and the terminator, so the buffer holds a proper text that
    // the failed call has to clear.
    std::memcpy(buffer, "garbage", 8);
    // The stored key is "rp5.id": a key that is only its beginning does not match.
    EXPECT_NE(HTTPClntReqFldGet(list_, "rp5", buffer, sizeof buffer), 0u);
    EXPECT_STREQ(buffer, "");
}

// The empty key is a key: found by Get, carried by Copy, and not the same
// as an absent key.
TEST_F(FieldList, EmptyKeyIsReadAndCopiedLikeAnyOther) {
    char buffer[16];
    EXPECT_NE(HTTPClntReqFldGet(list_, "", buffer, sizeof buffer), 0u) << "no field yet";
    ASSERT_EQ(HTTPClntReqFldSet(list_, "USD", "90.1", FIELD_SET_APPEND), 0u);
    // No field has the empty key yet, so the replace adds one behind USD, as the copy's order
    // shows.
    ASSERT_EQ(HTTPClntReqFldSet(list_, "", "XDR 101,5", FIELD_SET_REPLACE), 0u);
    EXPECT_EQ(HTTPClntReqFldGet(list_, "", buffer, sizeof buffer), 0u);
    EXPECT_STREQ(buffer, "XDR 101,5");

    uint32_t copy = FIELD_LIST_NONE;
    ASSERT_EQ(HTTPClntReqFldCreate(&copy), 0u);
    // The target comes first and the source second, and the target must be an existing list.
    EXPECT_EQ(HTTPClntReqFldCopy(copy, list_, 0), 0u);
    EXPECT_EQ(FieldsOf(copy), (Fields{{"USD", "90.1"}, {"", "XDR 101,5"}}));
    EXPECT_EQ(HTTPClntReqFldDestroy(copy), 0u);

    // Null and "" differ: null is refused by both calls, "" names a field.
    EXPECT_NE(HTTPClntReqFldSet(list_, nullptr, "x", FIELD_SET_REPLACE), 0u) << "no key at all is refused";
    EXPECT_NE(HTTPClntReqFldGet(list_, nullptr, buffer, sizeof buffer), 0u);
}

TEST_F(FieldList, ValuesAreCopiedIn) {
    char key[] = "Accept";
    char value[] = "text/xml";
    ASSERT_EQ(HTTPClntReqFldSet(list_, key, value, FIELD_SET_REPLACE), 0u);
    // Both texts are overwritten in full, 6 and 8 characters, with their terminators left in
    // place. A list that kept the callers' pointers would now read "XXXXXX" and "YYYYYYYY".
    std::memcpy(key, "XXXXXX", 6);
    std::memcpy(value, "YYYYYYYY", 8);
    EXPECT_EQ(FieldsOf(list_), (Fields{{"Accept", "text/xml"}}));
}

TEST_F(FieldList, CopyAppendsSourceFieldsInOrder) {
    uint32_t source = FIELD_LIST_NONE;
    ASSERT_EQ(HTTPClntReqFldCreate(&source), 0u);
    ASSERT_EQ(HTTPClntReqFldSet(list_, "Title", "Rates", FIELD_SET_APPEND), 0u);
    ASSERT_EQ(HTTPClntReqFldSet(source, "USD", "90.1", FIELD_SET_APPEND), 0u);
    ASSERT_EQ(HTTPClntReqFldSet(source, "EUR", "98.2", FIELD_SET_APPEND), 0u);
    ASSERT_EQ(HTTPClntReqFldSet(source, "Title", "again", FIELD_SET_APPEND), 0u);

    // Copying appends and does not replace: "Title" is in both lists and ends up twice in the
    // target, while the source stays as it was.
    EXPECT_EQ(HTTPClntReqFldCopy(list_, source, 0), 0u);
    EXPECT_EQ(FieldsOf(list_), (Fields{{"Title", "Rates"}, {"USD", "90.1"}, {"EUR", "98.2"}, {"Title", "again"}}));
    EXPECT_EQ(FieldsOf(source), (Fields{{"USD", "90.1"}, {"EUR", "98.2"}, {"Title", "again"}}));

    EXPECT_NE(HTTPClntReqFldCopy(list_, source, 1), 0u) << "flags other than 0 are refused";
    // A list copied onto itself doubles from 3 fields to 6. Only the fields present at the start
    // may be copied; a loop that followed the growing end would not finish.
    EXPECT_EQ(HTTPClntReqFldCopy(source, source, 0), 0u);
    EXPECT_EQ(FieldsOf(source).size(), 6u);
    EXPECT_EQ(HTTPClntReqFldDestroy(source), 0u);
}

TEST_F(FieldList, GetAtWalksTheListAndCutsBothTexts) {
    ASSERT_EQ(HTTPClntReqFldSet(list_, "Temperature", "-3 C", FIELD_SET_APPEND), 0u);
    ASSERT_EQ(HTTPClntReqFldSet(list_, "Dew Point", "-8 C", FIELD_SET_APPEND), 0u);
    uint32_t count = 0;
    ASSERT_EQ(HTTPClntReqFldCount(list_, &count), 0u);
    EXPECT_EQ(count, 2u);

    char key[5], value[3];
    // Each text is cut to its own buffer: 5 bytes hold "Dew " with its blank, 3 bytes hold "-8".
    EXPECT_EQ(HTTPClntReqFldGetAt(list_, 1, key, sizeof key, value, sizeof value), 0u);
    EXPECT_STREQ(key, "Dew ");
    EXPECT_STREQ(value, "-8");

    std::memcpy(key, "junk", 5);
    // With two fields the last index is 1, so 2 is just past the end. The refusal must empty both
    // buffers, or old text could be taken for a field.
    EXPECT_NE(HTTPClntReqFldGetAt(list_, 2, key, sizeof key, value, sizeof value), 0u);
    EXPECT_STREQ(key, "");
    EXPECT_STREQ(value, "");
}

TEST(FieldListHandles, StaleAndNoneHandlesAreRefused) {
    uint32_t stale = FIELD_LIST_NONE;
    ASSERT_EQ(HTTPClntReqFldCreate(&stale), 0u);
    EXPECT_NE(stale, FIELD_LIST_NONE);
    ASSERT_EQ(HTTPClntReqFldDestroy(stale), 0u);
    // Created right after the destroy, when reuse of the number is most likely. Were it reused, a
    // caller still holding the old handle would change a stranger's list.
    uint32_t live = FIELD_LIST_NONE;
    ASSERT_EQ(HTTPClntReqFldCreate(&live), 0u);
    EXPECT_NE(live, stale) << "a released handle must not come back at once";

    // Three kinds of bad handle: one released, the value for no list, and 0. Each call must refuse
    // all three.
    for (uint32_t bad : {stale, FIELD_LIST_NONE, 0u}) {
        SCOPED_TRACE(bad);
        // Set anew for every handle, so that the empty text after the failed get comes from this
        // pass and not from the one before.
        char buffer[8] = "junk";
        uint32_t count = 99;
        EXPECT_NE(HTTPClntReqFldSet(bad, "A", "1", FIELD_SET_REPLACE), 0u);
        EXPECT_NE(HTTPClntReqFldSetString(bad, "A: 1", 4, FIELD_SET_REPLACE), 0u);
        EXPECT_NE(HTTPClntReqFldGet(bad, "A", buffer, sizeof buffer), 0u);
        EXPECT_STREQ(buffer, "");
        EXPECT_NE(HTTPClntReqFldCount(bad, &count), 0u);
        EXPECT_NE(HTTPClntReqFldGetAt(bad, 0, buffer, sizeof buffer, buffer, sizeof buffer), 0u);
        EXPECT_NE(HTTPClntReqFldClear(bad), 0u);
        // The bad handle is tried as source and then as target, each time with a valid list on the
        // other side.
        EXPECT_NE(HTTPClntReqFldCopy(live, bad, 0), 0u);
        EXPECT_NE(HTTPClntReqFldCopy(bad, live, 0), 0u);
        EXPECT_NE(HTTPClntReqFldDestroy(bad), 0u);
    }
    // The refused calls, the two copies above all, must not have put anything into the valid list.
    EXPECT_EQ(FieldsOf(live), Fields{});
    EXPECT_EQ(HTTPClntReqFldDestroy(live), 0u);
}

// Several threads append to one list while lists of their own come and go; each append must
// survive.
TEST(FieldListHandles, ConcurrentUseKeepsEveryField) {
    uint32_t shared = FIELD_LIST_NONE;
    ASSERT_EQ(HTTPClntReqFldCreate(&shared), 0u);
    constexpr int kThreads = 4, kPerThread = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Both values are captured by copy: t changes with the loop, and a reference would let a
        // thread see another's number.
        threads.emplace_back([shared, t] {
            for (int i = 0; i < kPerThread; ++i) {
                std::string key = "k" + std::to_string(t);
                // The mode matters: each thread repeats a single key, so replacing would leave 4
                // fields instead of 1200. The result is not checked here; a lost append shows in
                // the count.
                HTTPClntReqFldSet(shared, key.c_str(), "v", FIELD_SET_APPEND);
                uint32_t own = FIELD_LIST_NONE; // the table changes while others use it
                if (HTTPClntReqFldCreate(&own) == 0)
                    HTTPClntReqFldDestroy(own);
            }
        });
    }
    // Every thread must have ended before the count is read and the list destroyed.
    for (std::thread &thread : threads)
        thread.join();
    uint32_t count = 0;
    EXPECT_EQ(HTTPClntReqFldCount(shared, &count), 0u);
    // 4 threads with 300 appends each make 1200 fields.
    EXPECT_EQ(count, static_cast<uint32_t>(kThreads * kPerThread));
    EXPECT_EQ(HTTPClntReqFldDestroy(shared), 0u);
}

} // namespace
