// Handles: 0, made-up, stale and doubly released handles are ignored and
// never reach another object; a document takes its handles with it.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "loaded_document.h"

namespace {

// Every call on a handle that stands for nothing gives nothing.
void ExpectDead(uint32_t handle) {
    EXPECT_EQ(XmlNodeText(handle), nullptr);
    EXPECT_EQ(XmlFindChild(handle, "forecast"), 0u);
    // Both names are tried because "forecast" lies under the document and "ten" under its root. A
    // dead handle that reached either object would find one of them.
    EXPECT_EQ(XmlFindChild(handle, "ten"), 0u);
    EXPECT_EQ(XmlChildrenOpen(handle), 0u);
    EXPECT_EQ(XmlChildNext(handle), 0u);
    // If this reached a live document it would replace the tree, and with it the handles the
    // callers look at afterwards.
    EXPECT_NE(XmlDocumentLoadFile(XmlFixturePath("access.xml").c_str(), handle), 0u);
    // These two calls return nothing to check. Whether they hit another object shows only when the
    // caller uses its live handles again.
    XmlRelease(handle);
    XmlChildrenClose(handle);
}

TEST(Handles, ZeroIsNothing) {
    ExpectDead(0);
}

TEST(Handles, MadeUpHandlesAreNothing) {
    LoadedDocument document("access.xml");
    uint32_t root = document.find("forecast");
    ASSERT_NE(root, 0u);
    // The first two differ from a live handle in a single bit, so a lookup that ignored that bit
    // would take them for the root.
    for (uint32_t madeUp : {root ^ 0x80000000u, root ^ 0x00100000u, 0xFFFFFFFFu, 0x7FFFF000u}) {
        SCOPED_TRACE(madeUp);
        ExpectDead(madeUp);
    }
    EXPECT_EQ(TextOf(root), "forecast") << "the real handle is untouched";
    XmlRelease(root);
}

TEST(Handles, DoubleReleaseOfANodeIsIgnored) {
    LoadedDocument document("access.xml");
    // Two lookups of one node give two separate handles. Releasing the first, even twice, must
    // leave the second and the node itself usable.
    uint32_t first = document.find("forecast/ten");
    uint32_t second = document.find("forecast/ten");
    XmlRelease(first);
    XmlRelease(first);
    ExpectDead(first);
    EXPECT_EQ(TextOf(second), "ten");
    EXPECT_EQ(ChildTexts(second), std::vector<std::string>{"abcdefghij"});
    XmlRelease(second);
}

// The newer document may well sit in the slot of the released one.
TEST(Handles, DoubleReleaseOfADocumentLeavesANewerOneAlone) {
    uint32_t old = XmlDocumentCreate();
    ASSERT_NE(old, 0u);
    XmlRelease(old);
    LoadedDocument newer("access.xml");
    ASSERT_TRUE(newer.loaded());
    // Even in a reused slot the handle has to have a new value, or the second release of the old
    // one would destroy the newer document.
    EXPECT_NE(newer.handle(), old);
    XmlRelease(old);
    EXPECT_EQ(ChildTexts(newer.handle()), std::vector<std::string>{"forecast"});
}

TEST(Handles, ReleasingADocumentRetiresItsNodesAndEnumerations) {
    uint32_t document = XmlDocumentCreate();
    ASSERT_EQ(XmlDocumentLoadFile(XmlFixturePath("access.xml").c_str(), document), 0u);
    uint32_t root = XmlFindChild(document, "forecast");
    uint32_t children = XmlChildrenOpen(root);
    uint32_t first = XmlChildNext(children);
    ASSERT_NE(first, 0u);
    // The root, the enumeration and the child are deliberately not released first: the document
    // has to retire them.
    XmlRelease(document);

    // New objects take the freed slots; the old handles must not find them.
    LoadedDocument newer("access.xml");
    // A node and an enumeration are opened again, so that objects of both kinds exist which a
    // stale handle could wrongly reach.
    uint32_t newerRoot = newer.find("forecast");
    uint32_t newerChildren = XmlChildrenOpen(newerRoot);
    for (uint32_t stale : {document, root, children, first}) {
        SCOPED_TRACE(stale);
        ExpectDead(stale);
    }
    EXPECT_EQ(TextOf(newerRoot), "forecast");
    // ExpectDead asked each stale handle for its next child. Had one of them reached this
    // enumeration, "empty" would already be used up and a later child would come back.
    uint32_t newerFirst = XmlChildNext(newerChildren);
    EXPECT_EQ(TextOf(newerFirst), "empty");
    XmlRelease(newerFirst);
    XmlChildrenClose(newerChildren);
    XmlRelease(newerRoot);
}

TEST(Handles, EachReleaseCallTakesOnlyItsOwnKind) {
    LoadedDocument document("access.xml");
    uint32_t root = document.find("forecast");
    uint32_t children = XmlChildrenOpen(root);
    // The two calls are swapped on purpose: XmlRelease gets the enumeration and XmlChildrenClose
    // the node, and both must do nothing.
    XmlRelease(children);
    XmlChildrenClose(root);
    EXPECT_EQ(TextOf(root), "forecast");
    EXPECT_EQ(XmlNodeText(children), nullptr) << "an enumeration has no text";
    EXPECT_EQ(XmlChildrenOpen(children), 0u);
    EXPECT_EQ(XmlChildNext(root), 0u) << "a node is not an enumeration";
    // Still the first child, so none of the mistaken calls above moved the enumeration on.
    uint32_t first = XmlChildNext(children);
    EXPECT_EQ(TextOf(first), "empty") << "the enumeration still works";
    XmlRelease(first);
    XmlChildrenClose(children);
    XmlRelease(root);
}

TEST(Handles, AFullTableRecoversOnceHandlesAreGivenBack) {
    LoadedDocument document("access.xml");
    std::vector<uint32_t> taken;
    uint32_t handle = 0;
    // The cap ends the loop even if handles never run out. In that case the last handle is not 0
    // and the assertion below fails.
    while (taken.size() < 100000 && (handle = XmlFindChild(document.handle(), "forecast")) != 0)
        taken.push_back(handle);
    ASSERT_EQ(handle, 0u) << "the table holds a bounded number of live handles";
    EXPECT_EQ(XmlChildrenOpen(document.handle()), 0u) << "a failure, not a crash";
    for (uint32_t h : taken)
        XmlRelease(h);
    // Listing the children needs new handles, so it works only if the released ones can be used
    // again.
    EXPECT_EQ(ChildTexts(document.handle()), std::vector<std::string>{"forecast"});
}

// Threads that read documents of their own while another releases a
// shared one under them: no call may touch freed memory.
TEST(Handles, ConcurrentUseAndReleaseAreSafe) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 200;
    uint32_t shared = XmlDocumentCreate();
    ASSERT_EQ(XmlDocumentLoadFile(XmlFixturePath("access.xml").c_str(), shared), 0u);
    uint32_t sharedRoot = XmlFindChild(shared, "forecast");
    std::atomic<int> wrongTexts{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The lambda captures by reference; the variables outlive the threads because they are
        // joined before the test returns.
        threads.emplace_back([&] {
            const std::string path = XmlFixturePath("access.xml");
            for (int round = 0; round < kRounds; ++round) {
                uint32_t own = XmlDocumentCreate();
                if (XmlDocumentLoadFile(path.c_str(), own) != 0)
                    ++wrongTexts;
                uint32_t root = XmlFindChild(own, "forecast");
                auto texts = ChildTexts(root);
                // The root of access.xml has 11 children. Only the thread's own document is
                // judged, as no other thread releases it.
                if (!texts || texts->size() != 11)
                    ++wrongTexts;
                // The shared root may be alive or gone at any of these calls, so their results are
                // not checked. A 0 passed on to the next call is ignored.
                uint32_t children = XmlChildrenOpen(sharedRoot);
                XmlRelease(XmlChildNext(children));
                XmlChildrenClose(children);
                XmlRelease(XmlFindChild(sharedRoot, "ten"));
                XmlRelease(root);
                XmlRelease(own);
                // Between the two releases another thread may have created a document in the freed
                // slot. If this call destroyed it, that thread would count a wrong text.
                XmlRelease(own);
            }
        });
    }
    // Runs while the threads are at work, so the release can fall between any two of their calls,
    // or in the middle of one.
    XmlRelease(shared);
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(wrongTexts.load(), 0);
    // The root was never released by itself; it went with the shared document.
    ExpectDead(sharedRoot);
}

} // namespace
