#pragma once

#include <functional>
#include <optional>
#include <sys/types.h>

namespace testsupport {

// A user and group id that no account and no process uses, for tests that need a user other
// than root (tests run as root here and in CI).
struct OtherUser {
    uid_t uid;
    gid_t gid;
};

// None when the test does not run as root, since only root can become another user.
std::optional<OtherUser> FindOtherUser();

// Runs body in a forked child that has become the user (no supplementary groups) and returns
// the child's exit code: body's result, or SwitchFailed when the child could not become that
// user. GoogleTest failures inside body are printed by the child; body reports them through
// its result.
inline constexpr int SwitchFailed = 77;
int RunAsUser(const OtherUser& user, const std::function<int()>& body);

} // namespace testsupport
