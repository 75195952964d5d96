// Reader and writer of the 13-byte FWD.NUM record. No padding; each string
// is a length byte followed by its maximum of bytes.
//
//   offset width field
//        0     7 CALL  string[6]
//        7     6 NUM   string[5]
#include "common/fwdnum_record.h"

#include "common/numbers.h"

namespace sola {

void WRITELAST(const LAST& rec, std::uint8_t* out) {
    rec.CALL.write_disk(out + 0);
    rec.NUM.write_disk(out + 7);
}

LAST READLAST(const std::uint8_t* in) {
    LAST rec;
    rec.CALL.read_disk(in + 0);
    rec.NUM.read_disk(in + 7);
    return rec;
}

bool LASTVALID(const std::uint8_t* in) {
    if (!LENGTHSFIT(in, {{0, 6}, {7, 5}})) return false;
    const LAST rec = READLAST(in);
    std::string_view num = rec.NUM;
    while (!num.empty() && num.front() == ' ') num.remove_prefix(1);
    return !rec.CALL.empty() && ALLDIGITS(num);
}

}  // namespace sola
