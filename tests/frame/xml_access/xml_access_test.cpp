// ElementText, NodeNameIs and ChildText under both policies: they differ
// only where nothing can be stored.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>

#include "loaded_document.h"
#include "xml_access.h"

namespace {

// Stands in each buffer before a call, so that a buffer left alone can be told from one that was
// emptied. The tests read elements of a loaded document through handles, once per policy: where no
// text is found, LeaveBuffer must keep this word and StoreEmpty must turn it into an empty string.
constexpr char kUntouched[] = "untouched";

// Appears in none of the expected texts, so a changed byte shows a write.
constexpr char kFill = '#';

// "untouched", then fill bytes up to the end, to see what was written.
struct Buffer {
    // Larger than the largest size in the cases (32), so there is a tail left to check after each
    // call.
    char bytes[64];
    Buffer() {
        std::memset(bytes, kFill, sizeof bytes);
        std::memcpy(bytes, kUntouched, sizeof kUntouched);
    }
    // No byte from index from on was written.
    bool untouchedFrom(std::size_t from) const {
        // The first 10 bytes hold the word and its terminator instead of fill, so the scan starts
        // at 10 even when from is 1.
        for (std::size_t i = std::max(from, sizeof kUntouched); i < sizeof bytes; ++i)
            if (bytes[i] != kFill)
                return false;
        return true;
    }
};

// Gives each test a fresh document and a handle to its root element. The handle goes back in
// TearDown, while document_ still exists, since members are destroyed after it.
class XmlAccess : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(document_.loaded());
        root_ = document_.find("forecast");
        ASSERT_NE(root_, 0u);
    }
    void TearDown() override { XmlRelease(root_); }

    LoadedDocument document_{"access.xml"};
    uint32_t root_ = 0;
};

// size is what ChildText is told, not the real size of the buffer; stored leaves out the
// terminator. The ten letters of "ten" need size 11 to fit; with size 10 nine of them are stored.
struct ChildCase {
    const char *label;
    const char *element;
    uint32_t size;
    uint32_t stored;
    const char *leaveBuffer; // the buffer afterwards under MissingText::LeaveBuffer
    const char *storeEmpty;  // and under MissingText::StoreEmpty
    bool exists;
};

void PrintTo(const ChildCase &c, std::ostream *os) { *os << c.label; }

// The policies part only where no text is found. A text cut down to nothing by size 1 still counts
// as found, so both policies then store the empty string.
const ChildCase kChildCases[] = {
    {"text_of_size_minus_one_fits", "ten", 11, 10, "abcdefghij", "abcdefghij", true},
    {"text_of_size_is_cut", "ten", 10, 9, "abcdefghi", "abcdefghi", true},
    {"size_one_stores_only_the_terminator", "ten", 1, 0, "", "", true},
    {"empty_element", "empty", 16, 0, kUntouched, "", true},
    {"self_closing_element", "closed", 16, 0, kUntouched, "", true},
    {"white_space_only_element", "blank", 16, 0, kUntouched, "", true},
    {"missing_element", "absent", 16, 0, kUntouched, "", false},
    {"name_differing_in_case", "STATION", 16, 0, kUntouched, "", false},
    {"white_space_inside_text_kept", "padded", 32, 13, "  two words  ", "  two words  ", true},
    {"first_child_is_an_element", "nested", 16, 5, "inner", "inner", true},
    {"only_the_first_text_node", "split", 16, 5, "first", "first", true},
    {"first_of_same_named_elements", "twin", 16, 3, "one", "one", true},
};

class ChildTextCases : public XmlAccess, public testing::WithParamInterface<ChildCase> {};

TEST_P(ChildTextCases, BothPolicies) {
    const ChildCase &c = GetParam();
    for (MissingText policy : {MissingText::LeaveBuffer, MissingText::StoreEmpty}) {
        const bool leave = policy == MissingText::LeaveBuffer;
        SCOPED_TRACE(leave ? "LeaveBuffer" : "StoreEmpty");
        Buffer out;
        // Starts as the opposite of the expected answer, so the check passes only if ChildText
        // really sets it.
        bool exists = !c.exists;
        EXPECT_EQ(ChildText(out.bytes, c.size, root_, c.element, policy, &exists), c.stored);
        EXPECT_STREQ(out.bytes, leave ? c.leaveBuffer : c.storeEmpty);
        EXPECT_EQ(exists, c.exists);
        EXPECT_TRUE(out.untouchedFrom(c.size)) << "nothing is written beyond size";
    }
}

// The labels become part of the test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Access, ChildTextCases, testing::ValuesIn(kChildCases),
                         [](const testing::TestParamInfo<ChildCase> &info) { return info.param.label; });

// ElementText of a node that cannot be enumerated leaves the buffer as it was.
TEST_F(XmlAccess, UnenumerableNodeLeavesBuffer) {
    uint32_t stale = document_.find("forecast/ten");
    XmlRelease(stale);
    for (MissingText policy : {MissingText::LeaveBuffer, MissingText::StoreEmpty}) {
        // Zero and a released handle must act alike. StoreEmpty does not empty the buffer here:
        // the policy covers a node without text, not a handle that names no node.
        for (uint32_t node : {0u, stale}) {
            Buffer out;
            EXPECT_EQ(ElementText(node, out.bytes, sizeof out.bytes, policy), 0u);
            EXPECT_STREQ(out.bytes, kUntouched);
        }
    }
}

// A text node is a valid node with no text below it, so unlike a stale handle it does fall under
// the policy.
TEST_F(XmlAccess, ElementTextOfATextNodeFollowsThePolicy) {
    uint32_t ten = document_.find("forecast/ten");
    uint32_t children = XmlChildrenOpen(ten);
    uint32_t text = XmlChildNext(children);
    ASSERT_NE(text, 0u);
    Buffer leave;
    EXPECT_EQ(ElementText(text, leave.bytes, sizeof leave.bytes, MissingText::LeaveBuffer), 0u);
    EXPECT_STREQ(leave.bytes, kUntouched);
    Buffer empty;
    EXPECT_EQ(ElementText(text, empty.bytes, sizeof empty.bytes, MissingText::StoreEmpty), 0u);
    EXPECT_STREQ(empty.bytes, "");
    // The text node, the enumeration and the element are three separate handles, and each is given
    // back.
    XmlRelease(text);
    XmlChildrenClose(children);
    XmlRelease(ten);
}

TEST_F(XmlAccess, NodeNameIsComparesTheWholeNameByteForByte) {
    uint32_t station = document_.find("forecast/Station");
    ASSERT_NE(station, 0u);
    EXPECT_EQ(NodeNameIs(station, "Station"), 1u);
    // Covers other case, a name one letter short, one letter long, and the empty name.
    for (const char *other : {"station", "STATION", "Statio", "Stations", ""})
        EXPECT_EQ(NodeNameIs(station, other), 0u) << other;
    EXPECT_EQ(NodeNameIs(station, nullptr), 0u);
    EXPECT_EQ(NodeNameIs(0, "Station"), 0u);
    XmlRelease(station);
    EXPECT_EQ(NodeNameIs(station, "Station"), 0u) << "a released node";
}

// Every path gives its child and enumeration handles back: far more calls
// than the library has handles must keep working.
TEST_F(XmlAccess, EveryPathGivesItsHandlesBack) {
    // Three ways out in each round: text found, element without text, element missing. That makes
    // 15000 calls, so a handle lost on any one of them would run the library dry.
    for (int round = 0; round < 5000; ++round) {
        Buffer out;
        ChildText(out.bytes, sizeof out.bytes, root_, "ten", MissingText::StoreEmpty);
        ChildText(out.bytes, sizeof out.bytes, root_, "empty", MissingText::LeaveBuffer);
        ChildText(out.bytes, sizeof out.bytes, root_, "absent", MissingText::StoreEmpty);
    }
    // ChildText answers 0 when it gets nothing, so this last call has to bring back a real text to
    // show that handles are still to be had.
    Buffer out;
    EXPECT_EQ(ChildText(out.bytes, sizeof out.bytes, root_, "ten", MissingText::LeaveBuffer), 10u);
    EXPECT_STREQ(out.bytes, "abcdefghij");
}

// The walk of a reader over a windows-1251 document: the direction text
// arrives as the file's bytes.
TEST(XmlAccessReaderWalk, ReadsCodePage1251Text) {
    LoadedDocument document("cp1251.xml");
    ASSERT_TRUE(document.loaded());
    uint32_t point = document.find("weather/point");
    uint32_t children = XmlChildrenOpen(point);
    ASSERT_NE(children, 0u);
    int timesteps = 0;
    for (uint32_t child = XmlChildNext(children); child != 0; child = XmlChildNext(children)) {
        if (NodeNameIs(child, "timestep")) {
            ++timesteps;
            char direction[62];
            // Two letters at one byte each; converted to UTF-8 they would take four.
            EXPECT_EQ(ChildText(direction, sizeof direction, child, "wind_direction", MissingText::LeaveBuffer), 2u);
            EXPECT_STREQ(direction, "\xD1\xC2");
        }
        // Each child is released whether its name matched or not, and before the loop overwrites
        // the handle.
        XmlRelease(child);
    }
    XmlChildrenClose(children);
    XmlRelease(point);
    // Without this count a walk that met no timestep would pass with none of its checks run.
    EXPECT_EQ(timesteps, 1);
}

} // namespace
