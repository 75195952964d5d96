// The password file: lines written by hand, a password set for a new and
// an existing callsign, and the hash it keeps.
#include "net/password_file.h"

#include <gtest/gtest.h>

#include <fstream>

namespace sola::net {
namespace {

// Two different strings in the encoded form of an Argon2id hash, so that a test can tell which
// line a result came from.
const std::string HASH_A = "$argon2id$v=19$m=65536,t=2,p=1$c2FsdHNhbHRzYWx0$aGFzaA";
const std::string HASH_B = "$argon2id$v=19$m=65536,t=2,p=1$b3RoZXJzYWx0$b3RoZXI";

// Of five entries two are taken; the others are skipped without an error. The callsign is
// normalised on the way: ja2xyz-0 becomes JA2XYZ, in capitals and without the -0.
TEST(PasswordFile, ReadsTheLinesItCanTake) {
    const std::string text =
        "# users of the internet port\n"
        "JA1ABC " +
        HASH_A +
        "\n"
        "ja2xyz-0\t" +
        HASH_B +
        "  \r\n"                   // edited on DOS, tab, blanks
        "JA3BAD plain-password\n"  // not a hash: never taken
        "NOT_A_CALL " +
        HASH_A +
        "\n"
        "JA4NOH\n";
    const auto e = parse_password_file(text);
    ASSERT_EQ(e.size(), 2U);
    EXPECT_EQ(e[0].call, "JA1ABC");
    EXPECT_EQ(e[0].hash, HASH_A);
    EXPECT_EQ(e[1].call, "JA2XYZ");
    EXPECT_EQ(e[1].hash, HASH_B);
}

// Works on text alone: the comment and the other callsigns' lines keep their place, and a new
// callsign goes to the end. With two lines for one callsign the first is replaced and the later
// one removed, even if written in lower case.
TEST(PasswordFile, SettingReplacesTheCallsignsLineOrAddsOne) {
    const std::string text = "# comment\nJA1ABC " + HASH_A + "\nJA2XYZ " + HASH_B + "\n";
    EXPECT_EQ(with_password(text, "JA1ABC", HASH_B),
              "# comment\nJA1ABC " + HASH_B + "\nJA2XYZ " + HASH_B + "\n");
    EXPECT_EQ(with_password(text, "JA5NEW", HASH_A), text + "JA5NEW " + HASH_A + "\n");
    EXPECT_EQ(with_password("", "JA5NEW", HASH_A), "JA5NEW " + HASH_A + "\n");
    EXPECT_EQ(with_password("JA1ABC " + HASH_A + "\nja1abc " + HASH_B + "\n", "JA1ABC", HASH_B),
              "JA1ABC " + HASH_B + "\n")
        << "a second line for the callsign goes";
}

// As the salt differs, hashing a password again never gives the stored string; password_matches()
// has to take the salt from the hash it is given. A string that is no hash gives false and not an
// exception.
TEST(PasswordFile, KeepsASaltedArgon2idHashNeverThePassword) {
    const std::string a = hash_password("geheim");
    const std::string b = hash_password("geheim");
    EXPECT_TRUE(a.starts_with("$argon2id$")) << a;
    EXPECT_NE(a, b) << "each hash has its own salt";
    EXPECT_EQ(a.find("geheim"), std::string::npos);
    EXPECT_TRUE(password_matches(a, "geheim"));
    EXPECT_TRUE(password_matches(b, "geheim"));
    EXPECT_FALSE(password_matches(a, "Geheim"));
    EXPECT_FALSE(password_matches(a, ""));
    EXPECT_FALSE(password_matches("not a hash", "geheim"));
}

// One PasswordFile object is kept throughout, so each new answer must come from looking at the
// file again.
TEST(PasswordFile, ReadsTheFileAgainWhenItChanges) {
    const std::string path = ::testing::TempDir() + "/tncnet_users";
    std::ofstream(path) << "JA1ABC " << HASH_A << "\n";
    PasswordFile f(path);
    EXPECT_EQ(f.hash_of("ja1abc"), HASH_A);
    EXPECT_EQ(f.hash_of("JA2XYZ"), std::nullopt);
    EXPECT_EQ(f.hash_of("not a call"), std::nullopt);
    // This write may fall in the same tick of the file system's clock as the first, but the file
    // is longer now.
    std::ofstream(path) << "JA1ABC " << HASH_A << "\nJA2XYZ " << HASH_B << "\n";
    EXPECT_EQ(f.hash_of("JA2XYZ"), HASH_B);
    std::remove(path.c_str());
    // The entries read earlier must not outlive the file.
    EXPECT_EQ(f.hash_of("JA1ABC"), std::nullopt) << "no file: nobody";
}

}  // namespace
}  // namespace sola::net
