// The message index as other pieces read it: one DIRNODE per record of
// SOLA.DIR, free slots included, in the index order that the listing, the
// beacon and the expiry show; and the highest and lowest numbers of live
// messages (the status screen, the R and L commands). Only the directory
// operations of server/messages/message_index.h change them.
#pragma once

#include <cstdint>
#include <list>

#include "common/shortstr.h"
#include "common/soladef.h"

namespace sola {

struct DIRNODE {
    NUMSTR FNUMBER;
    std::int32_t FSEEK = 0;  // record position in SOLA.DIR, from 0
    char FBOARD = 0;
    CALLSTR FTO;
    CALLSTR FFROM;
    CALLSTR FTOBBS;
    LASTSTR FWRITE;  // RDATE then RTIME, YYMMDDHHMM
    bool FKILL = false;
    bool FREAD = false;
    bool FUSE = false;
};

// In use and not killed.
inline bool LIVE(const DIRNODE& n) {
    return n.FUSE && !n.FKILL;
}

// A list, so that an entry added while another task walks the index (and
// yields between entries) never moves the entries it has yet to visit.
inline std::list<DIRNODE> MSGINDEX;

inline std::int32_t MAXIMAMNUMBER = 0;
inline std::int32_t MINIMAMNUMBER = 0;

}  // namespace sola
