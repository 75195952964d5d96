// Reader and writer of the 280-byte directory record. Little-endian, no
// padding; every string is a length byte followed by its maximum of bytes.
//
//   offset width field
//        0     6 MAILNUMBER  string[5]
//        6    13 MAILBID     string[12]
//       19     1 SETBOARD    char
//       20     7 TOCALL      string[6]
//       27     7 TOBBS       string[6]
//       34     7 FROMCALL    string[6]
//       41     7 FROMBBS     string[6]
//       48     7 RDATE       string[6]
//       55     5 RTIME       string[4]
//       60     7 ODATE       string[6]
//       67     5 OTIME       string[4]
//       72    81 SUBJECT     string[80]
//      153     7 SIZE        string[6]
//      160    39 FILEPATH    string[38]
//      199     1 READFLAG    boolean
//      200     1 KILLFLAG    boolean
//      201     1 FWDFLAG     boolean
//      202    54 FWDPATH     string[53]
//      256    21 LOCATION    string[20]
//      277     1 DUSE        boolean
//      278     1 SMARK1      char
//      279     1 SMARK2      char
#include "common/dir_record.h"

#include "common/numbers.h"

namespace sola {

void WRITEDIRFILE(const DIRFILE& rec, std::uint8_t* out) {
    rec.MAILNUMBER.write_disk(out + 0);
    rec.MAILBID.write_disk(out + 6);
    out[19] = static_cast<std::uint8_t>(rec.SETBOARD);
    rec.TOCALL.write_disk(out + 20);
    rec.TOBBS.write_disk(out + 27);
    rec.FROMCALL.write_disk(out + 34);
    rec.FROMBBS.write_disk(out + 41);
    rec.RDATE.write_disk(out + 48);
    rec.RTIME.write_disk(out + 55);
    rec.ODATE.write_disk(out + 60);
    rec.OTIME.write_disk(out + 67);
    rec.SUBJECT.write_disk(out + 72);
    rec.SIZE.write_disk(out + 153);
    rec.FILEPATH.write_disk(out + 160);
    out[199] = rec.READFLAG ? 1 : 0;
    out[200] = rec.KILLFLAG ? 1 : 0;
    out[201] = rec.FWDFLAG ? 1 : 0;
    rec.FWDPATH.write_disk(out + 202);
    rec.LOCATION.write_disk(out + 256);
    out[277] = rec.DUSE ? 1 : 0;
    out[278] = static_cast<std::uint8_t>(rec.SMARK1);
    out[279] = static_cast<std::uint8_t>(rec.SMARK2);
}

DIRFILE READDIRFILE(const std::uint8_t* in) {
    DIRFILE rec;
    rec.MAILNUMBER.read_disk(in + 0);
    rec.MAILBID.read_disk(in + 6);
    rec.SETBOARD = static_cast<char>(in[19]);
    rec.TOCALL.read_disk(in + 20);
    rec.TOBBS.read_disk(in + 27);
    rec.FROMCALL.read_disk(in + 34);
    rec.FROMBBS.read_disk(in + 41);
    rec.RDATE.read_disk(in + 48);
    rec.RTIME.read_disk(in + 55);
    rec.ODATE.read_disk(in + 60);
    rec.OTIME.read_disk(in + 67);
    rec.SUBJECT.read_disk(in + 72);
    rec.SIZE.read_disk(in + 153);
    rec.FILEPATH.read_disk(in + 160);
    rec.READFLAG = in[199] != 0;
    rec.KILLFLAG = in[200] != 0;
    rec.FWDFLAG = in[201] != 0;
    rec.FWDPATH.read_disk(in + 202);
    rec.LOCATION.read_disk(in + 256);
    rec.DUSE = in[277] != 0;
    rec.SMARK1 = static_cast<char>(in[278]);
    rec.SMARK2 = static_cast<char>(in[279]);
    return rec;
}

bool DIRFILEVALID(const std::uint8_t* in) {
    if (!LENGTHSFIT(in, {{0, 5},
                         {6, 12},
                         {20, 6},
                         {27, 6},
                         {34, 6},
                         {41, 6},
                         {48, 6},
                         {55, 4},
                         {60, 6},
                         {67, 4},
                         {72, 80},
                         {153, 6},
                         {160, 38},
                         {202, 53},
                         {256, 20}}))
        return false;
    const NUMSTR number = READDIRFILE(in).MAILNUMBER;
    std::int32_t n = 0;
    return ALLDIGITS(number) && parse_decimal(number, n, 1, 99999);
}

}  // namespace sola
