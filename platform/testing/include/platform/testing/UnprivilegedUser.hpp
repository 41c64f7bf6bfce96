#pragma once
// Runs the current test as a user who is not root, for tests of what a file's or folder's mode
// refuses: root's access ignores the mode. In a root process the test runs again in a child as
// "nobody" (setpriv, no supplementary groups, no new privileges); a process that is not root, or a
// root whose container dropped the capabilities that override file modes, runs it in place.
//
//   const auto user = platform::testing::UnprivilegedUser::forCurrentTest();
//   if (user.skipped()) GTEST_SKIP() << user.reason();
//   if (!user.here()) return; // the child ran the test; its failures are this test's
//   ... the test, its fixture's folders made by that user too ...

#include <string>

namespace platform::testing {

class UnprivilegedUser {
public:
    // In a root process: runs the current test in the child and adds the child's failures to it.
    // In the child, or in a process that is not root: here() is true and the test goes on.
    static UnprivilegedUser forCurrentTest();

    bool here() const { return here_; }
    // True where this machine cannot do it (no "nobody" user, no setpriv, this executable out of
    // that user's reach); reason() says why. A failure of the test in the child fails the test.
    bool skipped() const { return !reason_.empty(); }
    const std::string& reason() const { return reason_; }

private:
    bool here_ = false;
    std::string reason_;
};

} // namespace platform::testing
