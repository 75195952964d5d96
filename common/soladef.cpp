// Start values of the shared definitions, as the program has them before
// CONFIG.BBS is read. Tests call INITSOLADEF to begin from a clean state.
#include "common/soladef.h"

namespace sola {

// Puts the shared globals into a known start state in two passes: single settings and server state
// first, then one loop over the console and the radio ports. The in-class defaults are not enough,
// since COMMODE, KINDOFTNC, FWDEND and CURRENTBOARD start zeroed and get their working values
// here. Clearing a ShortStr only sets its length to 0; the old bytes stay in its buffer.
void INITSOLADEF() {
    BBS_CALL.clear();
    BBSNAME.clear();
    HEADERSTR.clear();
    SYSOP.clear();
    CONSOLECALL.clear();
    PATH_DAT.clear();
    DATDISK = 0;
    PATH_TNC.clear();
    PATH_MSG.clear();
    PATH_HLP.clear();
    QTH.clear();
    QTHWORD.clear();
    ZIP.clear();
    PMB = false;
    WAITSEC = 0;
    TIMEOUTMIN = 0;
    DEFBOARD = 'B';
    MORE = false;
    TNCECHO = false;
    MONPORT = false;
    for (auto& b : BOARDNAME) b.clear();
    HOZONKIKAN.fill(0);
    for (auto& d : DEVICE) d.clear();
    NOPAUSE.fill(false);
    UTCOFFSETSET = false;
    UTCOFFSETMIN = 0;

    VERSION.clear();
    LASTDATE.clear();
    EXIST = false;
    // With 0, RSLOC reads the keyboard and CNCHANNEL gives nullptr.
    CN = 0;
    CRTF = 0;
    TEXTBANKNUMBER = 0;
    USERS = 0;
    SECCNT = 0;
    DFREE = 0;
    SHUTDOWNFLG = false;
    DELETEFLG = false;
    RELOCATEFLG = false;
    BAUDRATE.fill(0);
    for (auto& l : LINEBUF) l.clear();

    for (int i = 0; i < PORTS; ++i) {
        CURRENTBOARD[i] = 'B';
        CONCALL[i].clear();
        CONN[i] = false;
        COMMODE[i] = NOMALMODE;
        CLOSEBBS[i] = false;
        FTIME[i].clear();
        // 1 is none of the listed KIND_ values, so the port acts as a standard TNC.
        KINDOFTNC[i] = 1;
        TNCCONNECTED[i] = false;
        TIMEOUTFLG[i] = false;
        FBBRECV[i] = false;
        TNCMODE[i] = false;
        LASTLOGIN[i].clear();
        NEXTNUMBER[i].clear();
        TERGETTOCALL[i].clear();
        TERGETFROMCALL[i].clear();
        TERGETTOBBS[i].clear();
        REMAKENUMBER[i].clear();
        for (auto& b : BIDSTR5[i]) b.clear();
        LINKSEEN[i] = false;
        LINKRELEASED[i] = false;
        KEPTCONNECT[i].clear();
        // Leftover bytes would make RSLOC report input waiting on a radio port.
        HELDINPUT[i].clear();
        TRANSSENT[i] = false;
        TNCABSENT[i] = false;
        FORGETSTATION(i);
        const bool port = i > 0;
        CONYESNO[i] = port ? 1 : 0;
        FWDRECV[i] = false;
        FWDSTART[i] = false;
        // True on ports 1 to 3, false on the console.
        FWDEND[i] = port;
        // GCALLCHECK admits everyone while this list is empty.
        GCALL[i].clear();
    }
}

// Shared by start-up and the change of station; port must be 0 to 3, as the index is not checked.
void FORGETSTATION(int port) {
    const auto i = static_cast<std::size_t>(port);
    CALLSSID[i].clear();
    PARTNERCALLER[i] = false;
    PARTNERPROVEN[i] = false;
    SYSOPPROVEN[i] = false;
    SYSOPTRIED[i] = false;
    SIDREFUSED[i] = false;
    PARTNERKEEPSWHOLE[i] = false;
}

}  // namespace sola
