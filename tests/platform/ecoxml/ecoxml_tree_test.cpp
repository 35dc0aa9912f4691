// Finding, enumerating and reading nodes: what the readers rely on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loaded_document.h"

namespace {

using Texts = std::vector<std::string>;

// The text of the first child node of the element at path.
std::optional<std::string> ContentAt(const LoadedDocument &document, const std::string &path) {
    // Both a missing path step and an element without children end as nullopt, so a caller cannot
    // tell the two apart.
    uint32_t element = document.find(path);
    if (element == 0)
        return std::nullopt;
    auto texts = ChildTexts(element);
    // ChildTexts returns std::string copies, so the element can go before they are read, and both
    // returns below leave no handle behind.
    XmlRelease(element);
    if (!texts || texts->empty())
        return std::nullopt;
    return texts->front();
}

TEST(FindChild, OnTheDocumentYieldsOnlyTheRoot) {
    LoadedDocument document("access.xml");
    ASSERT_TRUE(document.loaded());
    uint32_t root = XmlFindChild(document.handle(), "forecast");
    EXPECT_EQ(TextOf(root), "forecast");
    XmlRelease(root);
    EXPECT_EQ(XmlFindChild(document.handle(), "ten"), 0u) << "not a direct child of the document";
    // Names compare by exact case, also for the root.
    EXPECT_EQ(XmlFindChild(document.handle(), "Forecast"), 0u);
}

TEST(FindChild, TakesTheFirstDirectChildWithExactlyThatName) {
    LoadedDocument document("access.xml");
    ASSERT_TRUE(document.loaded());
    // In the fixture "Station" comes before "station", so a lookup that ignored case would give
    // "upper" here.
    EXPECT_EQ(ContentAt(document, "forecast/station"), "lower");
    EXPECT_EQ(ContentAt(document, "forecast/Station"), "upper");
    EXPECT_EQ(document.find("forecast/STATION"), 0u);
    EXPECT_EQ(ContentAt(document, "forecast/twin"), "one");
    EXPECT_EQ(document.find("forecast/inner"), 0u) << "a grandchild is not found";
    EXPECT_EQ(ContentAt(document, "forecast/nested/inner"), "deep");

    uint32_t root = document.find("forecast");
    // A null name finds nothing; it does not stand for "any child".
    EXPECT_EQ(XmlFindChild(root, nullptr), 0u);
    XmlRelease(root);
}

// Two lookups of one element give two different handles, each to be released by itself: the second
// must still read its node after the first is gone.
TEST(FindChild, GivesEveryCallAHandleOfItsOwn) {
    LoadedDocument document("access.xml");
    uint32_t first = document.find("forecast");
    uint32_t second = document.find("forecast");
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    EXPECT_NE(first, second);
    XmlRelease(first);
    EXPECT_EQ(TextOf(second), "forecast");
    XmlRelease(second);
}

TEST(Children, ComeInDocumentOrderWithoutCommentsOrInstructions) {
    LoadedDocument document("mixed.xml");
    ASSERT_TRUE(document.loaded());
    uint32_t root = document.find("root");
    // An element shows its tag here and a text its content, so one list checks the order across
    // all kinds of node.
    EXPECT_EQ(ChildTexts(root), (Texts{"lead", "first", "middle", "raw", "second", "tail"}));
    XmlRelease(root);
}

// Text nodes of white space only are not kept: the children of a
// pretty-printed element are its elements, as in the compact form.
TEST(Children, OfAPrettyPrintedElementAreItsElements) {
    LoadedDocument document("access.xml");
    uint32_t root = document.find("forecast");
    // Both "twin" elements are listed, while a lookup by name reaches just the first.
    EXPECT_EQ(ChildTexts(root), (Texts{"empty", "closed", "blank", "ten", "padded", "nested", "split", "Station",
                                       "station", "twin", "twin"}));
    XmlRelease(root);
}

TEST(Children, OfANodeWithoutChildrenAreAnEmptyValidEnumeration) {
    LoadedDocument document("access.xml");
    for (const char *path : {"forecast/empty", "forecast/closed", "forecast/blank"}) {
        uint32_t element = document.find(path);
        ASSERT_NE(element, 0u) << path;
        // ChildTexts gives nullopt when the enumeration cannot be opened, which differs from an
        // empty Texts, so this also proves that the open succeeded.
        EXPECT_EQ(ChildTexts(element), Texts{}) << path;
        XmlRelease(element);
    }

    uint32_t ten = document.find("forecast/ten");
    // The enumeration is opened by hand because the child's own handle is needed, and ChildTexts
    // releases each child as it goes.
    uint32_t children = XmlChildrenOpen(ten);
    uint32_t text = XmlChildNext(children);
    EXPECT_EQ(ChildTexts(text), Texts{}) << "a text node has no children";
    EXPECT_EQ(XmlChildNext(children), 0u);
    EXPECT_EQ(XmlChildNext(children), 0u) << "the end stays the end";
    XmlRelease(text);
    XmlChildrenClose(children);
    XmlRelease(ten);

    uint32_t blank = XmlDocumentCreate();
    EXPECT_EQ(ChildTexts(blank), Texts{}) << "a document never loaded";
    XmlRelease(blank);
}

TEST(NodeText, IsTheTagOfAnElementAndTheContentOfATextOrCdata) {
    LoadedDocument document("access.xml");
    EXPECT_EQ(ContentAt(document, "forecast/padded"), "  two words  ") << "white space in text is kept";
    // The first child is an element, so its tag comes back; the content "deep" is one step further
    // down.
    EXPECT_EQ(ContentAt(document, "forecast/nested"), "inner");
    uint32_t split = document.find("forecast/split");
    // The content stays two nodes and is not joined: a reader that takes only the first child gets
    // "first".
    EXPECT_EQ(ChildTexts(split), (Texts{"first", "second"}));
    XmlRelease(split);
    // The text is empty, not null: TextOf would turn a null into nullopt and the comparison would
    // fail.
    EXPECT_EQ(TextOf(document.handle()), "") << "the document has no tag";
}

TEST(NodeText, StaysValidWhileItsNodeIsHeld) {
    LoadedDocument document("access.xml");
    uint32_t station = document.find("forecast/station");
    uint32_t children = XmlChildrenOpen(station);
    uint32_t text = XmlChildNext(children);
    const char *content = XmlNodeText(text);
    ASSERT_NE(content, nullptr);
    // From here on only the handle in text keeps the content alive: the enumeration goes first,
    // then the parent element.
    XmlChildrenClose(children);
    XmlRelease(station);
    uint32_t other = document.find("forecast/twin");
    XmlRelease(other);
    // The comparison has to come before text is released, since the pointer is promised no longer
    // than that.
    EXPECT_STREQ(content, "lower");
    XmlRelease(text);
}

TEST(Entities, AreDecoded) {
    LoadedDocument document("entities.xml");
    ASSERT_TRUE(document.loaded());
    EXPECT_EQ(ContentAt(document, "entities/predefined"), "<a> & \"b\" 'c'");
    EXPECT_EQ(ContentAt(document, "entities/numeric"), "ABC");
    EXPECT_EQ(ContentAt(document, "entities/cyrillic"), "\xD0\xA1") << "a character reference becomes UTF-8";
    EXPECT_EQ(ContentAt(document, "entities/cdata"), "&amp; <kept>") << "CDATA is taken as it stands";
}

// The readers compare code page 1251 bytes: nothing may convert them.
TEST(EightBitDocument, KeepsItsBytesInTextsAndNames) {
    LoadedDocument document("cp1251.xml");
    ASSERT_TRUE(document.loaded());
    // The two bytes come out as two bytes; a conversion to UTF-8 would lengthen them and break the
    // comparison.
    EXPECT_EQ(ContentAt(document, "weather/point/timestep/wind_direction"), "\xD1\xC2");
    EXPECT_EQ(ContentAt(document, "weather/point/timestep/alphabet"),
              "\xC0\xC1\xC2\xC3\xC4\xC5\xA8\xC6\xC7\xC8\xC9\xCA\xCB\xCC\xCD\xCE\xCF\xD0\xD1\xD2\xD3\xD4\xD5\xD6\xD7"
              "\xD8\xD9\xDA\xDB\xDC\xDD\xDE\xDF\xE0\xE1\xE2\xE3\xE4\xE5\xB8\xE6\xE7\xE8\xE9\xEA\xEB\xEC\xED\xEE\xEF"
              "\xF0\xF1\xF2\xF3\xF4\xF5\xF6\xF7\xF8\xF9\xFA\xFB\xFC\xFD\xFE\xFF");
    // The entity is decoded to "&" while the raw bytes on both sides stay as they are.
    EXPECT_EQ(ContentAt(document, "weather/point/timestep/entity"), "\xD1&\xC2");
    // The path carries raw bytes too: find() splits it at '/' alone and hands each name on
    // unchanged, so element names must keep their bytes as well.
    EXPECT_EQ(ContentAt(document, "weather/point/timestep/\xE3\xEE\xF0\xEE\xE4"), "\xCC\xEE\xF1\xEA\xE2\xE0");
}

// A latin-1 declaration is where automatic detection would convert.
TEST(EightBitDocument, KeepsLatin1BytesToo) {
    LoadedDocument document("latin1.xml");
    ASSERT_TRUE(document.loaded());
    // One byte for the second letter; UTF-8 would need two. The hex escape ends by itself at "n",
    // which is no hex digit.
    EXPECT_EQ(ContentAt(document, "city"), "M\xFCnchen");
}

TEST(EightBitDocument, ByteOrderMarkIsNotPartOfTheRoot) {
    LoadedDocument document("utf8_bom.xml");
    ASSERT_TRUE(document.loaded());
    // Were the mark counted into the root's name, the lookup of "city" would give 0 and ContentAt
    // nullopt.
    EXPECT_EQ(ContentAt(document, "city"), "Moskva");
}

} // namespace
