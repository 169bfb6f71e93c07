// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// viReadToFile and viWriteFromFile: a session's basic I/O with a file of the caller's on the
// other side. The file is opened by the path as given; that is the operation's job.

#include "session.h"

namespace visa {

// Reads as viRead does, at most `count` bytes, into the file (appended to or replaced, as
// VI_ATTR_FILE_APPEND_EN says). `got` counts the bytes read from the device; what was read
// before a failed file write is in the file as far as the write went.
ViStatus readToFile(Session& session, const char* path, ViUInt32 count, ViUInt32& got);

// Writes the file's first `count` bytes (fewer when the file is shorter) as viWrite does, END
// going with the last of them.
ViStatus writeFromFile(Session& session, const char* path, ViUInt32 count, ViUInt32& written);

}  // namespace visa
