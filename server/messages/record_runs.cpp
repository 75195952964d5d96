// A run's records sorted by their place in SOLA.DIR: places that lie close
// together are read with one fread of the span between them, so a
// directory in number order is read 256 records at a time.
#include "server/messages/record_runs.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "common/soladef.h"
#include "platform/files.h"
#include "server/core/scheduler.h"
#include "server/messages/message_index.h"

namespace sola {
namespace {

// Records between two wanted ones that are read along rather than skipped
// with a seek.
constexpr std::int32_t MAXGAP = 16;

struct Want {
    std::int32_t position;
    std::size_t index;  // in the run
};

// Fills records[i] and found[i] for the wanted places, as READDIR would.
void readrun(std::vector<Want>& wants, std::vector<DIRFILE>& records, std::vector<bool>& found) {
    if (wants.empty()) return;
    std::sort(wants.begin(), wants.end(),
              [](const Want& a, const Want& b) { return a.position < b.position; });
    std::FILE* f = platform::open_file(PATH_DAT + std::string_view(BBS_DIR), "rb");
    if (!f) return;
    std::vector<std::uint8_t> buf;
    for (std::size_t from = 0; from < wants.size();) {
        std::size_t to = from + 1;
        while (to < wants.size() && wants[to].position - wants[to - 1].position <= MAXGAP) ++to;
        const std::int32_t first = wants[from].position;
        const std::size_t span = static_cast<std::size_t>(wants[to - 1].position - first + 1);
        buf.resize(span * DIRFILE_SIZE);
        std::size_t got = 0;
        if (std::fseek(f, static_cast<long>(first) * DIRFILE_SIZE, SEEK_SET) == 0)
            got = std::fread(buf.data(), DIRFILE_SIZE, span, f);
        for (std::size_t w = from; w < to; ++w) {
            const auto at = static_cast<std::size_t>(wants[w].position - first);
            if (at >= got) continue;  // beyond the end of the file: not found
            DIRFILE& r = records[wants[w].index];
            r = READDIRFILE(buf.data() + at * DIRFILE_SIZE);
            found[wants[w].index] = r.DUSE;
        }
        from = to;
    }
    std::fclose(f);
}

}  // namespace

bool VISITRECORDS(const std::vector<NUMSTR>& numbers,
                  const std::function<bool(const NUMSTR&, const DIRFILE&)>& visit) {
    std::vector<Want> wants;
    std::vector<DIRFILE> records;
    std::vector<bool> found;
    for (std::size_t start = 0; start < numbers.size(); start += RECORDRUN) {
        const std::size_t n = std::min(RECORDRUN, numbers.size() - start);
        wants.clear();
        records.assign(n, DIRFILE{});
        found.assign(n, false);
        for (std::size_t i = 0; i < n; ++i) {
            const std::int32_t position = GETSEEKNUMBER(numbers[start + i]);
            if (position >= 0) wants.push_back({position, i});
        }
        readrun(wants, records, found);
        for (std::size_t i = 0; i < n; ++i)
            if (found[i] && !visit(numbers[start + i], records[i])) return false;
        NEXTTASK();
    }
    return true;
}

}  // namespace sola
