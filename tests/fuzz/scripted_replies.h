// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// A test device that answers from fuzz input, and a session to it. Each query written to the
// device (a message holding a question mark) is answered by the next part of the input, a part
// without END together with the parts it runs into; when the parts run out nothing answers, and
// the session's reads time out at once.

#include <rxvisa/testdevice.h>
#include <visa.h>

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "fuzz_input.h"

namespace fuzz {

class ScriptedReplies {
  public:
    enum class Delivery {
        PerQuery,  // one reply per query written
        AtOnce,    // every part queued before anything is written
    };

    // Registers the device as `resource` and opens a session to it with the time-out `timeoutMs`.
    ScriptedReplies(const char* resource, std::vector<Part> parts, Delivery delivery,
                    ViUInt32 timeoutMs);
    ~ScriptedReplies();
    ScriptedReplies(const ScriptedReplies&) = delete;
    ScriptedReplies& operator=(const ScriptedReplies&) = delete;

    ViSession session() const { return vi_; }
    // Bytes of all parts together.
    std::size_t replyBytes() const { return replyBytes_; }

  private:
    void answerQuery();

    std::string resource_;
    std::shared_ptr<rxvisa::TestDevice> device_;
    std::mutex mutex_;
    std::deque<Part> parts_;
    std::size_t replyBytes_ = 0;
    ViSession vi_ = VI_NULL;
};

}  // namespace fuzz
