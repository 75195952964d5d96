// FWD.NUM byte for byte as the registration tool lays it out (numbers
// right-aligned with blanks), the server's rewrites and appends, and the
// console's Y command in its show and set forms.
#include "server/forwarding/fwd_num.h"

#include <gtest/gtest.h>

#include <string>

#include "common/texts.h"
#include "session/session_bench.h"

namespace sola {
namespace {

// One 13-byte record: length byte + 6 bytes of callsign, length byte + 5
// bytes of number; the unused bytes are whatever the writer left.
std::string rawlast(std::string_view call, std::string_view num, char fill = '\0') {
    std::string rec(13, fill);
    rec[0] = static_cast<char>(call.size());
    rec.replace(1, call.size(), call);
    rec[7] = static_cast<char>(num.size());
    rec.replace(8, num.size(), num);
    return rec;
}

FWDPARTNER partner(const char* call) {
    FWDPARTNER p;
    p.PARTNERCALL = call;
    return p;
}

class FwdNum : public testing::SessionBench {};

TEST_F(FwdNum, ReadsTheToolsRecords) {
    EXPECT_EQ(GETFWDNUM(partner("QB2XYZ")), "0");  // no FWD.NUM at all
    put("FWD.NUM",
        rawlast("QB2XYZ", "  120", 'x') + rawlast("QB3ABC", "    7") + rawlast("QB3ABC", "99"));
    EXPECT_EQ(FWDNUMINDEX("QB2XYZ"), 0);
    EXPECT_EQ(FWDNUMINDEX("QB3ABC"), 1);  // the first equal record counts
    EXPECT_EQ(FWDNUMINDEX("QB3AB"), -1);
    EXPECT_EQ(GETFWDNUM(partner("QB2XYZ-3")), "120");
    EXPECT_EQ(GETFWDNUM(partner("QB3ABC")), "7");
    EXPECT_EQ(GETFWDNUM(partner("QB9NEW")), "0");
}

TEST_F(FwdNum, RewritesInPlaceAndAppends) {
    const std::string first = rawlast("QB2XYZ", "  120");
    const std::string second = rawlast("QB3ABC", "    7");
    put("FWD.NUM", first + second);
    PUTFWDNUM(partner("QB3ABC-1"), "1234");
    // The server writes the number bare, with zeros after it.
    const std::string expect_second = std::string(
        "\x06QB3ABC\x04"
        "1234\0",
        13);
    EXPECT_EQ(get("FWD.NUM"), first + expect_second);

    PUTFWDNUM(partner("QB9NEW"), "55");
    EXPECT_EQ(get("FWD.NUM").size(), 39u);
    EXPECT_EQ(get("FWD.NUM").substr(26, 10), std::string("\x06QB9NEW\x02"
                                                         "55",
                                                         10));
    EXPECT_EQ(GETFWDNUM(partner("QB9NEW")), "55");
}

TEST_F(FwdNum, AppendsAfterTheLastWholeRecord) {
    put("FWD.NUM", rawlast("QB2XYZ", "1") + "\x06QB3");  // a torn tail
    PUTFWDNUM(partner("QB3ABC"), "9");
    EXPECT_EQ(get("FWD.NUM").size(), 26u);
    EXPECT_EQ(GETFWDNUM(partner("QB3ABC")), "9");
}

TEST_F(FwdNum, CreatesTheFile) {
    PUTFWDNUM(partner("QB2XYZ"), "77");
    EXPECT_EQ(get("FWD.NUM").substr(0, 11), std::string("\x06QB2XYZ\x02"
                                                        "77",
                                                        10) +
                                                '\0');
}

TEST_F(FwdNum, YCommand) {
    put("FWD.NUM", rawlast("QB2XYZ", "  120"));
    const std::string shown = TEXT(T::FWDNUM_SHOW), shown2 = TEXT(T::FWDNUM_SHOW_AFTER);
    const std::string set = TEXT(T::FWDNUM_SET), set2 = TEXT(T::FWDNUM_SET_AFTER);
    const struct {
        const char* typed;  // what follows the letter Y
        std::string answer;
        std::string after;  // GETFWDNUM of QB2XYZ afterwards
    } cases[] = {
        {" QB2XYZ", "QB2XYZ" + shown + "120" + shown2, "120"},
        {" qb2xyz", "QB2XYZ" + shown + "120" + shown2, "120"},
        {" QB2XYZ 12A", SYNTAXERROR, "120"},
        {" QB2XYZ 1A2", SYNTAXERROR, "120"},
        {" QB2XYZ 123456", SYNTAXERROR, "120"},
        {" QB2XYZ 130", "QB2XYZ" + set + "130" + set2, "130"},
        {" QB2XYZ", "QB2XYZ" + shown + "130" + shown2, "130"},
        {" QB7NEW", "QB7NEW" + shown + "0" + shown2, "130"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        FWDNUMCMD(c.typed);
        EXPECT_EQ(sent(), c.answer + "\r");
        EXPECT_EQ(GETFWDNUM(partner("QB2XYZ")).str(), c.after);
    }
    FWDNUMCMD(" QB7NEW 5");  // an unregistered partner gets its record
    sent();
    EXPECT_EQ(GETFWDNUM(partner("QB7NEW")), "5");
}

}  // namespace
}  // namespace sola
