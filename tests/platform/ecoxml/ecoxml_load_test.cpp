// Loading files: only a well-formed document with one root element loads;
// a failed load leaves the document empty; a reload replaces the tree and
// retires the handles of the old one.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "loaded_document.h"

namespace {

struct LoadCase {
    const char *label;
    const char *fixture;
    const char *root; // the root element's name, nullptr when the load must fail
};

void PrintTo(const LoadCase &c, std::ostream *os) { *os << c.fixture; }

const LoadCase kLoadCases[] = {
    {"pretty_printed", "access.xml", "forecast"},
    {"entities", "entities.xml", "entities"},
    {"doctype_comments_and_instructions", "mixed.xml", "root"},
    {"windows_1251", "cp1251.xml", "weather"},
    {"latin1_declared", "latin1.xml", "city"},
    {"utf8_byte_order_mark", "utf8_bom.xml", "city"},
    {"truncated_download", "truncated.xml", nullptr},
    {"mismatched_tags", "mismatched.xml", nullptr},
    {"two_root_elements", "two_roots.xml", nullptr},
    {"text_after_root", "text_after_root.xml", nullptr},
    {"plain_text", "plain_text.xml", nullptr},
    {"declaration_only", "declaration_only.xml", nullptr},
    {"empty_file", "empty.xml", nullptr},
    {"missing_file", "absent.xml", nullptr},
    {"directory", ".", nullptr},
};

class LoadFile : public testing::TestWithParam<LoadCase> {};

TEST_P(LoadFile, LoadsWellFormed) {
    const LoadCase &c = GetParam();
    LoadedDocument document(c.fixture);
    ASSERT_NE(document.handle(), 0u);
    auto top = ChildTexts(document.handle());
    ASSERT_TRUE(top.has_value()) << "the document stays a valid node either way";
    if (c.root != nullptr) {
        EXPECT_TRUE(document.loaded());
        EXPECT_EQ(*top, std::vector<std::string>{c.root});
    } else {
        EXPECT_FALSE(document.loaded());
        EXPECT_TRUE(top->empty()) << "a failed load leaves the document empty";
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, LoadFile, testing::ValuesIn(kLoadCases),
                         [](const testing::TestParamInfo<LoadCase> &info) { return info.param.label; });

TEST(LoadFileArguments, FailsWithoutAFileNameOrADocument) {
    const std::string path = XmlFixturePath("access.xml");
    uint32_t document = XmlDocumentCreate();
    ASSERT_NE(document, 0u);
    EXPECT_NE(XmlDocumentLoadFile(nullptr, document), 0u);
    EXPECT_NE(XmlDocumentLoadFile(path.c_str(), 0), 0u);

    ASSERT_EQ(XmlDocumentLoadFile(path.c_str(), document), 0u);
    uint32_t root = XmlFindChild(document, "forecast");
    ASSERT_NE(root, 0u);
    EXPECT_NE(XmlDocumentLoadFile(path.c_str(), root), 0u) << "a node is not a document";
    EXPECT_EQ(TextOf(root), "forecast") << "and stays as it was";
    XmlRelease(root);

    XmlRelease(document);
    EXPECT_NE(XmlDocumentLoadFile(path.c_str(), document), 0u) << "a released document";
}

// A pipe must not block the load waiting for a writer.
TEST(LoadFileSpecialFiles, AreRefusedAtOnce) {
    const std::string pipe = testing::TempDir() + "ecoxml_pipe_" + std::to_string(::getpid());
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    uint32_t document = XmlDocumentCreate();
    EXPECT_NE(XmlDocumentLoadFile(pipe.c_str(), document), 0u);
    EXPECT_NE(XmlDocumentLoadFile("/dev/null", document), 0u);
    XmlRelease(document);
    ::unlink(pipe.c_str());
}

// One load takes at most 16 MiB, the file's bytes and its tree together:
// a large document of little tree loads, a dense one or a larger file is
// refused (code 5) and leaves the document empty.
TEST(LoadFileLimit, RefusesATreeOrFilePastTheBudget) {
    constexpr std::size_t kMiB = 1u << 20;
    auto repeat = [](const std::string &piece, std::size_t bytes) {
        std::string text;
        text.reserve(bytes);
        while (text.size() + piece.size() <= bytes)
            text += piece;
        return text;
    };
    struct Case {
        const char *name;
        std::string bytes;
        uint32_t result;
    };
    constexpr std::size_t kDepth = 700000; // elements, some 45 MB of tree
    const Case cases[] = {
        {"8 MiB of comment in one element", "<doc><!--" + std::string(8 * kMiB, 'x') + "--></doc>", 0},
        {"8 MiB of nested elements, none closed", repeat("<a>", 8 * kMiB), 5},
        {"well-formed, 700 thousand elements deep", repeat("<a>", 3 * kDepth) + repeat("</a>", 4 * kDepth), 5},
        {"17 MiB file", "<doc><!--" + std::string(17 * kMiB, 'x') + "--></doc>", 5},
    };
    const std::string path = testing::TempDir() + "ecoxml_limit_" + std::to_string(::getpid()) + ".xml";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        {
            FILE *file = std::fopen(path.c_str(), "wb");
            ASSERT_NE(file, nullptr);
            ASSERT_EQ(std::fwrite(c.bytes.data(), 1, c.bytes.size(), file), c.bytes.size());
            ASSERT_EQ(std::fclose(file), 0);
        }
        uint32_t document = XmlDocumentCreate();
        ASSERT_NE(document, 0u);
        EXPECT_EQ(XmlDocumentLoadFile(path.c_str(), document), c.result);
        auto top = ChildTexts(document);
        ASSERT_TRUE(top.has_value());
        EXPECT_EQ(top->size(), c.result == 0 ? 1u : 0u);
        XmlRelease(document);
    }
    ::unlink(path.c_str());
}

// The documents of the whole process share one budget (32 MiB), and a
// load needs room for a whole load's budget (16 MiB): while three
// documents of 7 MiB each are held, a fourth load waits, and it goes ahead
// once one of them is released.
TEST(LoadFileProcessBudget, ALoadWaitsForRoomAndGoesOnWhenADocumentGoes) {
    const std::string path = testing::TempDir() + "ecoxml_shared_" + std::to_string(::getpid()) + ".xml";
    {
        FILE *file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::string bytes = "<doc><!--" + std::string(7u << 20, 'x') + "--></doc>";
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
        ASSERT_EQ(std::fclose(file), 0);
    }
    uint32_t held[3];
    for (uint32_t &document : held) {
        document = XmlDocumentCreate();
        ASSERT_EQ(XmlDocumentLoadFile(path.c_str(), document), 0u);
    }
    std::atomic<bool> done{false};
    uint32_t late = XmlDocumentCreate();
    uint32_t lateResult = 99;
    std::thread loader([&] {
        lateResult = XmlDocumentLoadFile(path.c_str(), late);
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(done) << "a fourth load went ahead while 21 MiB were held";
    XmlRelease(held[0]);
    loader.join();
    EXPECT_EQ(lateResult, 0u);
    EXPECT_EQ(ChildTexts(late), std::vector<std::string>{"doc"});
    XmlRelease(late);
    XmlRelease(held[1]);
    XmlRelease(held[2]);
    ::unlink(path.c_str());
}

TEST(LoadFileAgain, ReplacesTheTreeAndRetiresItsHandles) {
    LoadedDocument document("access.xml");
    ASSERT_TRUE(document.loaded());
    uint32_t root = document.find("forecast");
    ASSERT_NE(root, 0u);
    uint32_t children = XmlChildrenOpen(root);
    ASSERT_NE(children, 0u);

    ASSERT_EQ(XmlDocumentLoadFile(XmlFixturePath("entities.xml").c_str(), document.handle()), 0u);
    EXPECT_EQ(TextOf(root), std::nullopt);
    EXPECT_EQ(XmlChildNext(children), 0u);
    EXPECT_EQ(ChildTexts(document.handle()), std::vector<std::string>{"entities"});

    ASSERT_NE(XmlDocumentLoadFile(XmlFixturePath("truncated.xml").c_str(), document.handle()), 0u);
    EXPECT_EQ(document.find("entities"), 0u) << "a failed reload empties the document";
    XmlRelease(root);           // stale by now: ignored
    XmlChildrenClose(children); // likewise
}

} // namespace
