// The control socket on its own: a toggle reaches the board, and a
// connection from another user is closed unanswered even where the folder
// would let it in.
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "control_socket.h"
#include "view_board.h"

namespace {

namespace fs = std::filesystem;

// Each test works on a board with the single instance "feed" at index 0 and a control socket of
// its own in a fresh temporary folder.
class Control : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "infohost-control-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        InstanceView view;
        view.name = "feed";
        board_ = std::make_unique<ViewBoard>(std::vector<InstanceView>{view});
        std::string error;
        ASSERT_TRUE(control_.start(dir_.string(), *board_, &error)) << error;
    }
    // The socket lies in dir_ and the control socket works on the board, so it is stopped before
    // the folder goes.
    void TearDown() override {
        control_.stop();
        fs::remove_all(dir_);
    }
    bool Alternate() {
        std::vector<InstanceView> views;
        board_->snapshot(&views);
        return views[0].alternate;
    }
    std::string Socket() const { return (dir_ / kControlSocketName).string(); }

    fs::path dir_;
    std::unique_ptr<ViewBoard> board_;
    // Declared after board_, so it is destroyed first and the board it was given by reference
    // outlives it.
    ControlSocket control_;
};

TEST_F(Control, ATogglePassesToTheBoardAndBack) {
    uint64_t version = board_->version();
    EXPECT_TRUE(SendToggle(Socket(), "feed"));
    EXPECT_TRUE(Alternate());
    EXPECT_GT(board_->version(), version);
    EXPECT_TRUE(SendToggle(Socket(), "feed"));
    EXPECT_FALSE(Alternate());
    EXPECT_FALSE(SendToggle(Socket(), "other"));
    EXPECT_FALSE(SendToggle(Socket(), "feed\ntoggle other")); // one name, one line
    EXPECT_FALSE(Alternate());
}

// The published view leaves alternate at its default, so a publish that took the view over whole
// would lose the toggle.
TEST_F(Control, KeepsTheToggleThroughAPublish) {
    EXPECT_TRUE(SendToggle(Socket(), "feed"));
    InstanceView newer;
    newer.name = "feed";
    newer.fields = {{"Value", "8"}};
    board_->publish(0, newer);
    EXPECT_TRUE(Alternate());
}

// The child's exit code carries the result: 0 when the toggle was refused, 1 when it was answered,
// 3 when it could not change user.
TEST_F(Control, RefusesAnotherUser) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to connect as another user";
    ASSERT_EQ(chmod(dir_.c_str(), 0777), 0); // the folder no longer keeps them out
    ASSERT_EQ(chmod(Socket().c_str(), 0777), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first, because a process that has given up root may no longer change it.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(3);
        // _exit skips the exit handlers and destructors that belong to the parent's copy of the
        // test.
        _exit(SendToggle(Socket(), "feed") ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "another user's toggle was answered";
    EXPECT_FALSE(Alternate());
}

} // namespace
