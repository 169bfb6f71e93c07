// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "file_transfer.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

namespace visa {
namespace {

// The file moves in pieces of this size, so that a transfer of any count needs no buffer of its
// length.
constexpr ViUInt32 kChunk = 64 * 1024;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

ViStatus readToFile(Session& session, const char* path, ViUInt32 count, ViUInt32& got) {
    got = 0;
    bool append;
    {
        std::lock_guard<SessionLocks> guard(session.mutex);
        append = session.attributes.fileAppend != VI_FALSE;
    }
    File file(std::fopen(path, append ? "ab" : "wb"));
    if (!file) return VI_ERROR_FILE_ACCESS;
    std::string chunk(std::min(count, kChunk), '\0');
    ViStatus s = session.asOneOperation([&]() -> ViStatus {
        ViStatus last = VI_SUCCESS_MAX_CNT;
        // Each piece is read as by viRead; one that ends the message ends the transfer.
        while (got < count) {
            const ViUInt32 want = std::min(count - got, kChunk);
            ViUInt32 n = 0;
            bool secret = false;
            last = session.readHeld(reinterpret_cast<ViByte*>(chunk.data()), want, n, secret);
            if (n > 0 && std::fwrite(chunk.data(), 1, n, file.get()) != n) return VI_ERROR_FILE_IO;
            got += n;
            if (last != VI_SUCCESS_MAX_CNT) break;
        }
        return last;
    });
    if (std::fflush(file.get()) != 0) return VI_ERROR_FILE_IO;
    return s;
}

ViStatus writeFromFile(Session& session, const char* path, ViUInt32 count, ViUInt32& written) {
    written = 0;
    File file(std::fopen(path, "rb"));
    if (!file) return VI_ERROR_FILE_ACCESS;
    std::string chunk(std::min(count, kChunk), '\0');
    std::string next;
    // A piece is sent once the one after it has been read, so that only the last carries END.
    std::size_t have = std::fread(chunk.data(), 1, chunk.size(), file.get());
    if (std::ferror(file.get())) return VI_ERROR_FILE_IO;
    ViUInt32 taken = static_cast<ViUInt32>(have);
    return session.asOneOperation([&]() -> ViStatus {
        for (;;) {
            next.assign(std::min(count - taken, kChunk), '\0');
            std::size_t more =
                next.empty() ? 0 : std::fread(next.data(), 1, next.size(), file.get());
            if (std::ferror(file.get())) return VI_ERROR_FILE_IO;
            const bool last = more == 0;
            ViUInt32 n = 0;
            ViStatus s = session.writeHeld(std::string_view(chunk.data(), have), n, last);
            written += n;
            if (s < 0 || last) return s;
            if (n < have) return VI_ERROR_IO;
            chunk.swap(next);
            have = more;
            taken += static_cast<ViUInt32>(more);
        }
    });
}

}  // namespace visa
