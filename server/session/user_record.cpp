// Reader and writer of the 85-byte user record. Little-endian, no padding;
// every string is a length byte followed by its maximum of bytes.
//
//   offset width field
//        0     7 UCALL     string[6]
//        7     7 UHOMEBBS  string[6]
//       14    21 UQTH      string[20]
//       35    17 UNAME     string[16]
//       52     7 UZIP      string[6]
//       59     2 UPORT     16-bit unsigned
//       61    11 UFIRST    string[10]
//       72    11 ULAST     string[10]
//       83     1 UBOARD    char
//       84     1 UEX       boolean
#include "server/session/user_record.h"

namespace sola {

void WRITEUSERF(const USERF& rec, std::uint8_t* out) {
    rec.UCALL.write_disk(out + 0);
    rec.UHOMEBBS.write_disk(out + 7);
    rec.UQTH.write_disk(out + 14);
    rec.UNAME.write_disk(out + 35);
    rec.UZIP.write_disk(out + 52);
    out[59] = static_cast<std::uint8_t>(rec.UPORT & 0xFF);
    out[60] = static_cast<std::uint8_t>(rec.UPORT >> 8);
    rec.UFIRST.write_disk(out + 61);
    rec.ULAST.write_disk(out + 72);
    out[83] = static_cast<std::uint8_t>(rec.UBOARD);
    out[84] = rec.UEX ? 1 : 0;
}

USERF READUSERF(const std::uint8_t* in) {
    USERF rec;
    rec.UCALL.read_disk(in + 0);
    rec.UHOMEBBS.read_disk(in + 7);
    rec.UQTH.read_disk(in + 14);
    rec.UNAME.read_disk(in + 35);
    rec.UZIP.read_disk(in + 52);
    rec.UPORT = static_cast<std::uint16_t>(in[59] | (in[60] << 8));
    rec.UFIRST.read_disk(in + 61);
    rec.ULAST.read_disk(in + 72);
    rec.UBOARD = static_cast<char>(in[83]);
    rec.UEX = in[84] != 0;
    return rec;
}

bool USERFVALID(const std::uint8_t* in) {
    return LENGTHSFIT(in, {{0, 6}, {7, 6}, {14, 20}, {35, 16}, {52, 6}, {61, 10}, {72, 10}}) &&
           in[0] > 0;
}

}  // namespace sola
