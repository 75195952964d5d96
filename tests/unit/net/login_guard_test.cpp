// Failed logins per address: ten within ten minutes block the address for
// ten minutes, older ones are forgotten, and other addresses are not
// touched.
#include "net/login_guard.h"

#include <gtest/gtest.h>

namespace sola::net {
namespace {

constexpr Ms MINUTE = 60'000;

TEST(LoginGuard, TenFailuresWithinTenMinutesBlockForTenMinutes) {
    LoginGuard g;
    const Ms t0 = 1'000'000;
    for (int i = 1; i < 10; ++i) {
        EXPECT_FALSE(g.failed("192.0.2.1", t0 + i * MINUTE / 2)) << i;
        EXPECT_FALSE(g.blocked("192.0.2.1", t0 + i * MINUTE / 2)) << i;
    }
    const Ms tenth = t0 + 5 * MINUTE;
    EXPECT_TRUE(g.failed("192.0.2.1", tenth)) << "the tenth failure blocks";
    EXPECT_TRUE(g.blocked("192.0.2.1", tenth));
    EXPECT_FALSE(g.blocked("192.0.2.2", tenth)) << "another address is not touched";
    EXPECT_TRUE(g.blocked("192.0.2.1", tenth + 10 * MINUTE - 1));
    EXPECT_FALSE(g.blocked("192.0.2.1", tenth + 10 * MINUTE));
    // The block starts the count afresh.
    EXPECT_FALSE(g.failed("192.0.2.1", tenth + 10 * MINUTE));
}

TEST(LoginGuard, FailuresOlderThanTenMinutesAreForgotten) {
    LoginGuard g;
    for (int i = 0; i < 9; ++i) EXPECT_FALSE(g.failed("192.0.2.1", i * MINUTE));
    // The first failure (at 0) is ten minutes old now: still nine in the window.
    EXPECT_FALSE(g.failed("192.0.2.1", 10 * MINUTE));
    EXPECT_TRUE(g.failed("192.0.2.1", 10 * MINUTE + 1));
}

TEST(LoginGuard, ChecksRunningCountAgainstTheFailuresLeft) {
    LoginGuard g;
    for (int i = 0; i < 7; ++i) g.failed("192.0.2.1", 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(g.may_check("192.0.2.1", 1)) << i;
        g.check_started("192.0.2.1");
    }
    EXPECT_FALSE(g.may_check("192.0.2.1", 1)) << "three running may all fail: no fourth";
    EXPECT_TRUE(g.may_check("192.0.2.2", 1));
    g.check_ended("192.0.2.1");
    EXPECT_TRUE(g.may_check("192.0.2.1", 1)) << "the one that ended did not fail";
    g.check_ended("192.0.2.1");
    g.check_ended("192.0.2.1");
    for (int i = 0; i < 3; ++i) g.failed("192.0.2.1", 2);
    EXPECT_FALSE(g.may_check("192.0.2.1", 3)) << "blocked";
}

TEST(LoginGuard, CountsTheLoginsInProgress) {
    LoginGuard g;
    for (int i = 0; i < LoginGuard::MAX_AT_LOGIN; ++i) {
        EXPECT_TRUE(g.login_free());
        g.login_started();
    }
    EXPECT_FALSE(g.login_free());
    g.login_ended();
    EXPECT_TRUE(g.login_free());
}

}  // namespace
}  // namespace sola::net
